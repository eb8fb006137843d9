// Download parts: files marked for download are numbered part files "<n>.bin", each exactly one
// stream, named by their entries through InPartFile and DataOffset = n.
#include "builder/compression.h"
#include "builder/setup_reader.h"
#include "builder_fixture.h"

namespace {

class DownloadPartsTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        std::string text;
        for (int i = 0; i < 500; ++i) text += "part line " + std::to_string(i) + "\n";
        Write("files/big.txt", text);
        Write("files/same-as-big.txt", text);
        Write("files/small.txt", "small");
    }

    // Setup-wide download, with one file kept in the setup and one content both kept and downloaded.
    std::string Project(const std::string& extraSetupKeys = "") {
        return "[setup]\n"
               "download_base = \"file:///C:/parts/\"\n"
               "download = true\n" +
               extraSetupKeys +
               "[[language]]\n"
               "[[language]]\nname = \"Deutsch\"\n"
               "[[file]]\nsource = \"files/big.txt\"\n"
               "[[file]]\nsource = \"files/small.txt\"\ndownload = false\n"
               "[[file]]\nsource = \"files/same-as-big.txt\"\n"
               "[[file]]\ndestination = \"logs\"\nflags = [\"FolderOnly\"]\n"
               "[[file]]\nsource = \"files/small.txt\"\ndestination = \"again.txt\"\n";
    }

    std::string PartContent(const std::string& name, uint32_t packedLength) {
        std::vector<uint8_t> part = ReadBytes(name), out;
        EXPECT_EQ(part.size(), packedLength) << name;  // exactly one stream
        std::string error;
        EXPECT_TRUE(DecodeStream(part.data(), part.size(), 1 << 20, &out, &error)) << error;
        return std::string(out.begin(), out.end());
    }
};

TEST_F(DownloadPartsTest, PartsRoundTrip) {
    CommandResult result = Build(Project());
    ASSERT_EQ(result.code, 0) << result.err;
    SetupContents setup;
    ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
    ASSERT_TRUE(setup.problems.empty()) << setup.problems[0];
    EXPECT_EQ(setup.downloadBase, "file:///C:/parts/");

    const std::vector<FileTableEntry>& english = setup.languages[0].files;
    ASSERT_EQ(english.size(), 5u);
    struct Expect {
        bool inPart;
        uint32_t dataOffset;  // the part number for a downloaded file
        uint32_t dataEntry;
    } expected[] = {
        {true, 1, 0},   // big.txt: part 1
        {false, 0, 1},  // small.txt stays in the setup
        {true, 1, 0},   // the same content shares part 1
        {false, 0, 3},  // a folder has no content to download
        {true, 2, 4},   // the same content as small.txt, but downloaded: a part of its own
    };
    for (size_t i = 0; i < english.size(); ++i) {
        const FileEntryHeader& h = english[i].header;
        EXPECT_EQ((h.flags & FileInPartFile) != 0, expected[i].inPart) << i;
        EXPECT_EQ(h.dataOffset, expected[i].dataOffset) << i;
        EXPECT_EQ(h.dataEntry, expected[i].dataEntry) << i;
    }
    // Only small.txt's stream is in the FileDataArea.
    EXPECT_EQ(setup.areaSize, english[1].header.packedLength);

    // The German table names the English entries and the same parts.
    const std::vector<FileTableEntry>& german = setup.languages[1].files;
    EXPECT_EQ(german[0].header.dataLanguage, 0);
    EXPECT_EQ(german[0].header.dataOffset, 1u);
    EXPECT_EQ(german[4].header.dataOffset, 2u);

    // The parts lie beside the setup file, each exactly its stream.
    std::vector<uint8_t> big = ReadBytes("files/big.txt");
    EXPECT_EQ(PartContent("1.bin", english[0].header.packedLength), std::string(big.begin(), big.end()));
    EXPECT_EQ(PartContent("2.bin", english[4].header.packedLength), "small");
    EXPECT_FALSE(std::filesystem::exists(Path("3.bin")));

    result = Run({"inspect", Path("setup.exe"), "--verify"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find("packed " + std::to_string(english[0].header.packedLength) + " in part 1"),
              std::string::npos);
}

TEST_F(DownloadPartsTest, DownloadFolderAndInspectParts) {
    ASSERT_EQ(Build(Project("download_folder = \"web/parts\"\n")).code, 0);
    EXPECT_TRUE(std::filesystem::exists(Path("web/parts/1.bin")));
    EXPECT_TRUE(std::filesystem::exists(Path("web/parts/2.bin")));
    EXPECT_FALSE(std::filesystem::exists(Path("1.bin")));

    // inspect looks beside the setup unless told where.
    CommandResult result = Run({"inspect", Path("setup.exe"), "--verify"});
    EXPECT_EQ(result.code, 4);
    EXPECT_NE(result.err.find("(big.txt): stream fails: part file 1.bin is missing in " + dir_),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.out.find("1.bin is missing"), std::string::npos);
    EXPECT_EQ(Run({"inspect", Path("setup.exe"), "--verify", "--parts", Path("web/parts")}).code, 0);
    result = Run({"inspect", Path("setup.exe"), "--json", "--parts", Path("web/parts")});
    EXPECT_NE(result.out.find("\"parts\":[{\"number\":1,\"file\":\"" + Path("web/parts/1.bin") +
                              "\",\"present\":true"),
              std::string::npos)
        << result.out;
}

TEST_F(DownloadPartsTest, DamagedPartsFailVerification) {
    ASSERT_EQ(Build(Project()).code, 0);
    std::vector<uint8_t> part = ReadBytes("1.bin");
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"cut short", std::vector<uint8_t>(part.begin(), part.end() - 1), " bytes, PackedLength is "},
        {"one byte more",
         [&] {
             std::vector<uint8_t> longer = part;
             longer.push_back(0);
             return longer;
         }(),
         " bytes, PackedLength is "},
        {"corrupt",
         [&] {
             std::vector<uint8_t> corrupt = part;
             corrupt[part.size() / 2] ^= 0x55;
             return corrupt;
         }(),
         "(big.txt): stream fails"},
    };
    for (const Damage& damage : cases) {
        WriteBytes("1.bin", damage.bytes);
        CommandResult result = Run({"inspect", Path("setup.exe"), "--verify"});
        EXPECT_EQ(result.code, 4) << damage.what;
        EXPECT_NE(result.err.find(damage.message), std::string::npos) << damage.what << ": " << result.err;
    }
}

}  // namespace
