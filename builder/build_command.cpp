#include "builder/build_command.h"

#include <fstream>

#include "builder/cli.h"
#include "builder/container_writer.h"
#include "builder/file_data.h"
#include "builder/file_sources.h"
#include "builder/project.h"

namespace {

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

}  // namespace

int RunBuild(const BuildOptions& options, FILE* out, FILE* err) {
    if (!std::ifstream(options.project)) {
        fprintf(err, "tovra-build: error: cannot read the project file '%s'\n", options.project.c_str());
        return ExitIoError;
    }
    Project project;
    std::vector<std::string> errors;
    if (!LoadProject(options.project, &project, &errors)) {
        for (const std::string& error : errors) fprintf(err, "%s\n", error.c_str());
        return ExitProjectError;
    }

    std::string enginePath = !options.engine.empty()         ? options.engine
                             : !project.setup.engine.empty() ? project.setup.engine
                                                             : options.defaultEngine;
    std::vector<uint8_t> image;
    if (enginePath.empty() || !ReadWholeFile(enginePath, &image)) {
        fprintf(err, "tovra-build: error: cannot read the engine image '%s'\n", enginePath.c_str());
        return ExitIoError;
    }
    uint32_t magicAt;
    std::string why;
    if (!PlaceMagic(project.setup, image.size(), &magicAt, &why)) {
        if (project.setup.hasMagicOffset)
            fprintf(err, "%s:%d:%d: error: %s\n", project.path.c_str(), project.setup.magicOffsetAt.line,
                    project.setup.magicOffsetAt.column, why.c_str());
        else
            fprintf(err, "%s: error: %s\n", enginePath.c_str(), why.c_str());
        return ExitProjectError;
    }

    Progress progress;
    ProgressStart(&progress, err, options.quiet, 0);
    FileData files;
    bool built = BuildFileData(project, &progress, &files, &why);
    ProgressEnd(&progress);
    if (!built) {
        fprintf(err, "tovra-build: error: %s\n", why.c_str());
        return ExitIoError;
    }

    std::vector<uint8_t> setup;
    if (!WriteSetupFile(project, image, magicAt, files, &setup, &why)) {
        fprintf(err, "%s: error: %s\n", enginePath.c_str(), why.c_str());
        return ExitProjectError;
    }
    std::string output = options.output.empty() ? project.setup.output : options.output;
    if (!WriteWholeFile(output, setup)) {
        fprintf(err, "tovra-build: error: cannot write '%s'\n", output.c_str());
        return ExitIoError;
    }
    if (!options.quiet) {
        size_t entries = 0;
        for (const auto& table : files.tables) entries += table.size();
        fprintf(out, "%s: %zu bytes, %zu language%s, %zu file entr%s, %zu bytes of file data\n",
                output.c_str(), setup.size(), project.languages.size(),
                project.languages.size() == 1 ? "" : "s", entries, entries == 1 ? "y" : "ies",
                files.area.size());
    }
    return ExitOk;
}
