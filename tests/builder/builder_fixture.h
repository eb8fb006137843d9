// A temporary project folder with a fake engine image, and a way to run the builder's command
// line in-process.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#ifdef _WIN32
#include <process.h>
#endif

#include "builder/cli.h"
#include "builder/file_sources.h"

struct CommandResult {
    int code;
    std::string out;
    std::string err;
};

inline std::string ReadStream(FILE* stream) {
    std::string text;
    rewind(stream);
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, got);
    fclose(stream);
    return text;
}

// Bytes that no compressor shrinks, the same on every run.
inline std::string NoiseBytes(size_t count, uint32_t seed) {
    std::string bytes;
    for (size_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes += char(seed >> 24);
    }
    return bytes;
}

class BuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        // No mkdtemp: a name of the process and a count, in the user's temporary folder.
        static int count = 0;
        std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            ("tovra-builder-test-" + std::to_string(_getpid()) + "-" + std::to_string(++count));
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(std::filesystem::create_directories(folder));
        dir_ = folder.generic_u8string();
#else
        char pattern[] = "/tmp/tovra-builder-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
#endif
        // A stand-in engine: 2,000 bytes, "MZ" and zeros.
        std::string image(2000, '\0');
        image[0] = 'M';
        image[1] = 'Z';
        Write("engine.exe", image);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    void Write(const std::string& name, const std::string& content) {
        std::filesystem::path path = std::filesystem::u8path(Path(name));
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << content;
    }

    std::vector<uint8_t> ReadBytes(const std::string& name) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(ReadWholeFile(Path(name), &bytes)) << name;
        return bytes;
    }

    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(std::filesystem::u8path(Path(name)), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    CommandResult Run(const std::vector<std::string>& args) {
        FILE* out = tmpfile();
        FILE* err = tmpfile();
        CliStreams streams = {out, err, Path("engine.exe"), defaultUninstaller_};
        int code = RunCommandLine(args, streams);
        return CommandResult{code, ReadStream(out), ReadStream(err)};
    }

    // Writes project.toml and builds it into setup.exe.
    CommandResult Build(const std::string& project, const std::string& output = "setup.exe") {
        Write("project.toml", project);
        return Run({"build", Path("project.toml"), "-o", Path(output), "--quiet"});
    }

    std::string dir_;
    std::string defaultUninstaller_;  // the builder's own uninstaller; "" = none
};
