// Split data: the FileDataArea spread over the setup file and setup.D01, setup.D02, ..., each
// volume starting with the size of its part; sizes as the project writes them; reading back.
#include <string.h>
#include <sys/stat.h>

#include "builder/data_files.h"
#include "builder/file_data.h"
#include "builder/project.h"
#include "builder/setup_reader.h"
#include "builder/setup_verify.h"
#include "builder/split_data.h"
#include "builder_fixture.h"

namespace {

TEST(VolumeNameTest, AsTheEngineDerivesThem) {
    struct Case {
        const char* setup;
        uint32_t number;
        const char* volume;
    } cases[] = {
        {"setup.exe", 1, "setup.D01"},
        {"setup.exe", 2, "setup.D02"},
        {"setup.exe", 99, "setup.D99"},
        {"setup.exe", 100, "setup.D100"},
        {"out/my.setup.exe", 7, "out/my.setup.D07"},  // only the last extension goes
        {"out/install", 1, "out/install.D01"},        // no extension: appended
        {"dist.v2/install", 1, "dist.v2/install.D01"},
        {"D:\\cd.1\\install", 3, "D:\\cd.1\\install.D03"},  // a dot in a folder does not count
    };
    for (const Case& c : cases) EXPECT_EQ(VolumeFileName(c.setup, c.number), c.volume) << c.setup;
}

TEST(ByteSizeTest, Table) {
    struct Case {
        const char* text;
        bool ok;
        uint64_t bytes;
    } cases[] = {
        {"1000", true, 1000},
        {"640KB", true, 655360},
        {"1.44MB", true, 1509949},  // 1.44 x 1,048,576, rounded down: more than a floppy holds
        {"floppy", true, 1457664},
        {"0.5kb", true, 512},
        {"2 GB", true, 2147483648u},
        {"650MB", true, 681574400},
        {"0", true, 0},
        {"", false, 0},
        {"MB", false, 0},
        {"1.5", false, 0},  // no parts of a byte
        {"1.44TB", false, 0},
        {"-5", false, 0},
        {"1e6", false, 0},
        {"1..2KB", false, 0},
        {"99999999999999999999GB", false, 0},
    };
    for (const Case& c : cases) {
        uint64_t bytes = 0;
        EXPECT_EQ(ParseByteSize(c.text, &bytes), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(bytes, c.bytes) << c.text;
    }
}

// An entry whose shared stream lies in a volume the install has already left must be stored
// again: each table is read in order and the volumes only forward.
TEST(EntriesReadingBackwardsTest, SharedStreamsBehindTheReadingVolume) {
    auto entry = [](uint32_t offset, uint32_t length, uint32_t flags = 0) {
        FileTableEntry e;
        e.header.dataOffset = offset;
        e.header.packedLength = length;
        e.header.flags = flags;
        return e;
    };
    FileData data;
    // Parts of 100 bytes: the setup file [0, 100), .D01 [100, 200), .D02 [200, 300).
    const std::vector<uint32_t> parts = {100, 100, 100};
    data.tables = {
        {entry(0, 50), entry(100, 50), entry(200, 50), entry(0, 50),      // back to the setup file
         entry(210, 10), entry(0, 0), entry(7, 20, FileInPartFile)},      // same volume; no area data
        {entry(150, 10), entry(120, 10), entry(90, 20), entry(105, 10)},  // 90 is back in the setup file
    };
    EntriesStoredApart backwards = EntriesReadingBackwards(data, parts);
    EXPECT_EQ(backwards, (EntriesStoredApart{{0, 3}, {1, 2}}));
    // A stream that ends in the next volume leaves the install there.
    data.tables = {{entry(90, 20), entry(50, 10)}};
    EXPECT_EQ(EntriesReadingBackwards(data, parts), (EntriesStoredApart{{0, 1}}));
    // Without volumes nothing reads backwards.
    EXPECT_TRUE(EntriesReadingBackwards(data, {300}).empty());
}

TEST(SplitAreaTest, Table) {
    struct Case {
        const char* what;
        uint64_t area, header, volumeSize;
        bool hasFirst;
        uint64_t first;
        std::vector<uint32_t> parts;  // empty: refused
        const char* error;
    } cases[] = {
        {"not split", 100, 50, 0, false, 0, {100}, nullptr},
        {"volumes of 30 bytes hold 26", 100, 50, 30, true, 0, {0, 26, 26, 26, 22}, nullptr},
        {"the last volume full", 52, 50, 30, true, 0, {0, 26, 26}, nullptr},
        {"the install data fills the setup file", 100, 50, 30, true, 50, {0, 26, 26, 26, 22}, nullptr},
        {"the setup file keeps 30", 100, 50, 30, true, 80, {30, 26, 26, 18}, nullptr},
        {"no volume_size: one volume takes the rest", 100, 50, 0, true, 80, {30, 70}, nullptr},
        {"everything fits the setup file", 52, 50, 30, true, 150, {52}, nullptr},
        {"no file data", 0, 50, 60, false, 0, {0}, nullptr},
        {"volume_size also limits the setup file", 100, 50, 30, false, 0, {}, "set first_volume_size"},
        {"first_volume_size below the install data",
         100,
         50,
         30,
         true,
         49,
         {},
         "needs 50 bytes before its file data, more than first_volume_size (49)"},
        {"too many volumes", 100000, 0, 5, true, 0, {}, "needs 100000 data volumes"},
    };
    for (const Case& c : cases) {
        ProjectSetup setup;
        setup.volumeSize = c.volumeSize;
        setup.hasFirstVolumeSize = c.hasFirst;
        setup.firstVolumeSize = c.first;
        std::vector<uint32_t> parts;
        std::string error, key;
        bool ok = SplitArea(c.area, c.header, setup, &parts, &error, &key);
        EXPECT_EQ(ok, c.error == nullptr) << c.what;
        if (ok)
            EXPECT_EQ(parts, c.parts) << c.what;
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

class VolumesTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        Write("files/noise.bin", NoiseBytes(3000, 7));
        std::string text;
        for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\n";
        Write("files/text.txt", text);
        Write("files/empty.txt", "");
        // The same setup without volumes: its FileDataArea is what the volumes must hold.
        ASSERT_EQ(BuildWith("").code, 0);
        ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &reference_));
        ASSERT_TRUE(reference_.problems.empty());
        area_.assign(reference_.bytes.begin() + reference_.areaStart, reference_.bytes.end());
        head_ = reference_.areaStart;
        firstStream_ = reference_.languages[0].files[0].header.packedLength;
    }

    CommandResult BuildWith(const std::string& setupKeys, const std::string& output = "setup.exe") {
        return Build("[setup]\n" + setupKeys +
                         "\n[[language]]\n"
                         "[[file]]\nsource = \"files/noise.bin\"\n"
                         "[[file]]\nsource = \"files/text.txt\"\ncompression = \"bzip2\"\n"
                         "[[file]]\nsource = \"files/empty.txt\"\n",
                     output);
    }

    // The volumes beside setup.exe, as long as they exist.
    std::vector<std::vector<uint8_t>> Volumes(const std::string& setup = "setup.exe") {
        std::vector<std::vector<uint8_t>> volumes;
        for (uint32_t n = 1; std::filesystem::exists(VolumeFileName(Path(setup), n)); ++n)
            volumes.push_back(ReadBytes(VolumeFileName(Path(setup), n).substr(dir_.size() + 1)));
        return volumes;
    }

    // Reads setup.exe with its volumes and verifies every stream.
    std::vector<std::string> VerifyFailures() {
        SetupContents contents;
        EXPECT_TRUE(ReadSetupFile(Path("setup.exe"), &contents));
        EXPECT_TRUE(contents.problems.empty()) << contents.problems[0];
        DataFiles files;
        FindDataFiles(Path("setup.exe"), dir_, contents, &files);
        std::vector<std::string> failures;
        VerifySetup(contents, files, &failures);
        return failures;
    }

    SetupContents reference_;
    std::vector<uint8_t> area_;
    uint64_t head_ = 0;
    uint32_t firstStream_ = 0;
};

TEST_F(VolumesTest, SplitsReadBackAsTheWholeArea) {
    ASSERT_GT(area_.size(), 3000u);
    struct Case {
        const char* what;
        std::string keys;
        uint64_t setupLimit;  // largest allowed size of setup.exe
        uint32_t perVolume;   // bytes of the area in a full volume
        uint32_t setupPart;   // bytes of the area that stay in setup.exe
    } cases[] = {
        {"tiny volumes, nothing in the setup file", "volume_size = 20\nfirst_volume_size = 0", head_, 16, 0},
        {"a stream crosses from the setup file into its volumes",
         "volume_size = 37\nfirst_volume_size = " + std::to_string(head_ + 10), head_ + 10, 33, 10},
        {"a stream ends exactly at a volume's end",
         "volume_size = " + std::to_string(4 + firstStream_) + "\nfirst_volume_size = 0", head_, firstStream_,
         0},
        {"a stream ends exactly at the setup file's end",
         "first_volume_size = " + std::to_string(head_ + firstStream_), head_ + firstStream_,
         uint32_t(area_.size()), firstStream_},
        {"sizes with units", "volume_size = \"1KB\"\nfirst_volume_size = \"0KB\"", head_, 1020, 0},
        {"everything fits", "volume_size = \"1MB\"", 1 << 20, 0, uint32_t(area_.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandResult result = BuildWith(c.keys);
        ASSERT_EQ(result.code, 0) << result.err;

        // The setup file: the same install data, its area size set to the part it keeps.
        std::vector<uint8_t> setup = ReadBytes("setup.exe");
        EXPECT_LE(setup.size(), c.setupLimit);
        ASSERT_EQ(setup.size(), head_ + c.setupPart);
        uint32_t stated[2];
        memcpy(stated, setup.data() + head_ - 8, 8);
        EXPECT_EQ(stated[0], c.setupPart);  // the area record's length
        EXPECT_EQ(stated[1], c.setupPart);  // the area size
        EXPECT_TRUE(std::equal(setup.begin(), setup.begin() + head_ - 8, reference_.bytes.begin()));

        // Each volume: its size, then its part; all but the last full; together the whole area.
        std::vector<uint8_t> joined(setup.begin() + head_, setup.end());
        std::vector<std::vector<uint8_t>> volumes = Volumes();
        for (size_t v = 0; v < volumes.size(); ++v) {
            ASSERT_GE(volumes[v].size(), 5u) << v;
            uint32_t size;
            memcpy(&size, volumes[v].data(), 4);
            EXPECT_EQ(size, volumes[v].size() - 4) << v;
            if (v + 1 < volumes.size()) EXPECT_EQ(size, c.perVolume) << v;
            EXPECT_LE(size, c.perVolume) << v;
            joined.insert(joined.end(), volumes[v].begin() + 4, volumes[v].end());
        }
        EXPECT_EQ(joined, area_);
        std::vector<std::string> failures = VerifyFailures();
        EXPECT_TRUE(failures.empty()) << failures[0];
        EXPECT_EQ(Run({"inspect", Path("setup.exe"), "--verify"}).code, 0);
    }
}

TEST_F(VolumesTest, AStreamAtAVolumeBoundaryFillsItExactly) {
    ASSERT_EQ(BuildWith("volume_size = " + std::to_string(4 + firstStream_) + "\nfirst_volume_size = 0").code,
              0);
    std::vector<std::vector<uint8_t>> volumes = Volumes();
    ASSERT_GE(volumes.size(), 2u);
    // setup.D01 is the first stream alone; the second starts right after setup.D02's size field.
    EXPECT_EQ(volumes[0].size(), 4 + firstStream_);
    EXPECT_TRUE(std::equal(volumes[0].begin() + 4, volumes[0].end(), area_.begin()));
    EXPECT_EQ(reference_.languages[0].files[1].header.dataOffset, firstStream_);
    EXPECT_EQ(volumes[1][4], StreamBzip2);
}

TEST_F(VolumesTest, HundredsOfVolumesAndNamesWithoutExtension) {
    // Two bytes of the area per volume: well past setup.D99.
    ASSERT_EQ(BuildWith("volume_size = 6\nfirst_volume_size = 0", "install").code, 0);
    std::vector<std::vector<uint8_t>> volumes = Volumes("install");
    EXPECT_EQ(volumes.size(), (area_.size() + 1) / 2);
    for (const char* name : {"install.D01", "install.D99", "install.D100", "install.D1000"})
        EXPECT_TRUE(std::filesystem::exists(Path(name))) << name;
    EXPECT_FALSE(std::filesystem::exists(Path("install.D001")));
    CommandResult result = Run({"inspect", Path("install"), "--verify"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find("install.D100, 2 bytes from 198"), std::string::npos);
}

TEST_F(VolumesTest, ARebuildRemovesVolumesItNoLongerHas) {
    ASSERT_EQ(BuildWith("volume_size = 1000\nfirst_volume_size = 0").code, 0);
    ASSERT_EQ(Volumes().size(), (area_.size() + 995) / 996);
    ASSERT_EQ(BuildWith("volume_size = 2000\nfirst_volume_size = 0").code, 0);
    EXPECT_EQ(Volumes().size(), (area_.size() + 1995) / 1996);
    EXPECT_FALSE(std::filesystem::exists(Path("setup.D03")));
    ASSERT_EQ(BuildWith("").code, 0);
    EXPECT_TRUE(Volumes().empty());
}

TEST_F(VolumesTest, MissingOrDamagedVolumesFailVerification) {
    ASSERT_EQ(BuildWith("volume_size = 1000\nfirst_volume_size = 0").code, 0);
    std::vector<uint8_t> second = ReadBytes("setup.D02");
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;  // the new setup.D02; empty = removed
        const char* message;
    } cases[] = {
        {"missing", {}, "setup.D02 is missing"},
        {"no size field", {1, 2}, "setup.D02 is too short for its size field"},
        {"cut short", std::vector<uint8_t>(second.begin(), second.end() - 1),
         "setup.D02 holds 995 of the 996 bytes"},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.what);
        std::filesystem::remove(Path("setup.D02"));
        if (!damage.bytes.empty()) WriteBytes("setup.D02", damage.bytes);
        CommandResult result = Run({"inspect", Path("setup.exe"), "--verify"});
        EXPECT_EQ(result.code, 4);
        EXPECT_NE(result.err.find(damage.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("(noise.bin): stream fails"), std::string::npos) << result.err;
        // Listing alone is not a failure: the engine only opens a volume when it needs it.
        EXPECT_EQ(Run({"inspect", Path("setup.exe")}).code, 0);
    }
#ifndef _WIN32
    // A FIFO in a volume's place is named, never waited on.
    std::filesystem::remove(Path("setup.D02"));
    ASSERT_EQ(mkfifo(Path("setup.D02").c_str(), 0600), 0);
    CommandResult result = Run({"inspect", Path("setup.exe"), "--verify"});
    EXPECT_EQ(result.code, 4);
    EXPECT_NE(result.err.find("setup.D02 is a FIFO, not a file"), std::string::npos) << result.err;
#endif
}

TEST_F(BuilderTest, TooManyVolumesIsAnErrorAtTheKey) {
    Write("files/noise.bin", NoiseBytes(12000, 3));
    CommandResult result = Build(
        "[setup]\nfirst_volume_size = 0\n\nvolume_size = 5\n[[language]]\n[[file]]\nsource = "
        "\"files/noise.bin\"\n");
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find(Path("project.toml") + ":4:"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("data volumes of volume_size (5), more than 9999"), std::string::npos)
        << result.err;
    EXPECT_FALSE(std::filesystem::exists(Path("setup.D01")));
}

}  // namespace
