// The uninstaller: its image in block 5183 and an entry first in every language's file table,
// whose stream holds the records that precede the uninstall logs.
#include <string.h>

#include "builder/compression.h"
#include "builder/setup_reader.h"
#include "builder/setup_verify.h"
#include "builder_fixture.h"

namespace {

class UninstallerTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        image_ = "MZ" + std::string(300, 'u') + "end of the uninstaller";
        Write("tools/uninstall.exe", image_);
        Write("files/a.txt", "abc");
    }

    void BuildAndRead(const std::string& setupKeys) {
        CommandResult result = Build("[setup]\nuninstaller = \"tools/uninstall.exe\"\n" + setupKeys +
                                     "[[language]]\n[[language]]\nname = \"Deutsch\"\n"
                                     "[[file]]\nsource = \"files/a.txt\"\n");
        ASSERT_EQ(result.code, 0) << result.err;
        ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup_));
        ASSERT_TRUE(setup_.problems.empty()) << setup_.problems[0];
    }

    std::string image_;
    SetupContents setup_;
};

TEST_F(UninstallerTest, ImageBlockAndAnEntryFirstInEveryTable) {
    BuildAndRead("uninstaller_destination = \"bin/remove.exe\"\ncompression = \"bzip2\"\n");
    // Block 5183, once, before the languages, holding the image byte for byte.
    std::vector<uint16_t> ids;
    for (const ReadBlockInfo& block : setup_.blocks) {
        ids.push_back(block.header.id);
        if (block.header.id == BlockUninstallerImage)
            EXPECT_EQ(std::string(block.value.begin(), block.value.end()), image_);
    }
    EXPECT_EQ(ids, (std::vector<uint16_t>{BlockSetupLayout, BlockPictureTable, BlockUninstallerImage,
                                          BlockLanguagePack, BlockFileTable, BlockLanguagePack,
                                          BlockFileTable, BlockAreaRecord}));

    // The entry's stream: the closing record alone, which the first log's file section replaces.
    const uint8_t kRecords[] = {0x7F, 0x7F, 0, 0, 0, 0, 0, 0};
    std::string file = image_ + std::string(reinterpret_cast<const char*>(kRecords), sizeof kRecords);
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const std::vector<ReadFileEntry>& files = setup_.languages[k].files;
        ASSERT_EQ(files.size(), 2u);
        const FileEntryHeader& h = files[0].header;
        EXPECT_EQ(h.kind, FileKindUninstaller);
        EXPECT_EQ(h.flags, uint32_t(FileOsMaskBits));  // every system; no times, not downloaded
        EXPECT_EQ(h.folderKind, uint32_t(FolderInstallRelative));
        EXPECT_EQ(files[0].strings[FileStringPath], "bin\\remove.exe");
        // Length and Checksum describe the whole file the run writes: image, then records.
        EXPECT_EQ(h.length, file.size());
        EXPECT_EQ(h.checksum, RotSumUpdate(0, file.data(), file.size()));
        EXPECT_EQ(h.dataLanguage, 0);  // every language uses the first stream
        EXPECT_EQ(h.dataEntry, 0u);

        std::vector<uint8_t> records;
        std::string error;
        ASSERT_TRUE(DecodeStream(setup_.bytes.data() + setup_.areaStart + h.dataOffset, h.packedLength, 100,
                                 &records, &error))
            << error;
        EXPECT_EQ(records, std::vector<uint8_t>(kRecords, kRecords + sizeof kRecords));
        EXPECT_EQ(setup_.bytes[setup_.areaStart + h.dataOffset], StreamBzip2);

        // The project's files follow, their indexes counting the uninstaller.
        EXPECT_EQ(files[1].strings[FileStringPath], "a.txt");
        EXPECT_EQ(files[1].header.kind, 0);
        EXPECT_EQ(files[1].header.dataEntry, 1u);
    }
    std::vector<std::string> failures;
    VerifySetup(setup_, &failures);
    EXPECT_TRUE(failures.empty()) << failures[0];
}

TEST_F(UninstallerTest, StaysInTheSetupWhenFilesAreDownloaded) {
    // The engine reads the uninstaller's records from the FileDataArea only.
    BuildAndRead("download_base = \"http://example.invalid/\"\ndownload = true\n");
    const std::vector<ReadFileEntry>& files = setup_.languages[0].files;
    EXPECT_EQ(files[0].header.flags & FileInPartFile, 0u);
    EXPECT_EQ(files[0].strings[FileStringPath], "uninstall.exe");  // the default destination
    EXPECT_EQ(files[1].header.flags & FileInPartFile, uint32_t(FileInPartFile));
    EXPECT_EQ(Run({"inspect", Path("setup.exe"), "--verify"}).code, 0);
}

TEST_F(UninstallerTest, VerifyChecksTheImageWithTheRecords) {
    BuildAndRead("");
    // Another image under the same entry: the file the run would write no longer matches.
    for (ReadBlockInfo& block : setup_.blocks)
        if (block.header.id == BlockUninstallerImage) {
            block.value.push_back('x');
            block.unpackedSize = uint32_t(block.value.size());
        }
    std::vector<std::string> failures;
    VerifySetup(setup_, &failures);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("language 0, file 0 (uninstall.exe): image and records make"),
              std::string::npos)
        << failures[0];
}

}  // namespace
