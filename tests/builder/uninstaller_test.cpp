// The uninstaller: its image in block 5183 and an entry first in every language's file table,
// whose stream holds the records that precede the uninstall logs.
#include <string.h>

#include "builder/compression.h"
#include "builder/setup_reader.h"
#include "builder/setup_verify.h"
#include "builder/uninstaller_view.h"
#include "builder_fixture.h"
#include "format/uninstall_log.h"

namespace {

// Builds an uninstaller image and one small project file before each test; BuildAndRead builds a
// two-language setup that names that image and reads the result into setup_. Tests then check
// blocks, file tables and streams in setup_ against image_.
class UninstallerTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        // The image is 2 + 300 + 22 = 324 bytes. Its distinct tail shows whether the stored copy
        // was cut or padded.
        image_ = "MZ" + std::string(300, 'u') + "end of the uninstaller";
        Write("tools/uninstall.exe", image_);
        Write("files/a.txt", "abc");
    }

    // setupKeys goes inside [setup] after the uninstaller key, so each key a caller passes must
    // end with a newline. Only the first language overrides texts 6 and 7. The second, named
    // Deutsch, keeps its built-in texts, so the two languages' streams differ.
    void BuildAndRead(const std::string& setupKeys) {
        CommandResult result = Build(
            "[setup]\nuninstaller = \"tools/uninstall.exe\"\n" + setupKeys +
            "[[language]]\nuninstaller_texts = { 6 = \"{title}: damaged.\", 7 = \"{title}: nothing.\" }\n"
            "[[language]]\nname = \"Deutsch\"\n"
            "[[file]]\nsource = \"files/a.txt\"\n");
        ASSERT_EQ(result.code, 0) << result.err;
        ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup_));
        // gtest evaluates the streamed message only when the assertion fails, so problems[0] is
        // read only when problems is not empty.
        ASSERT_TRUE(setup_.problems.empty()) << setup_.problems[0];
    }

    std::string image_;
    SetupContents setup_;
};

TEST_F(UninstallerTest, ImageBlockAndAnEntryFirstInEveryTable) {
    // The destination is given with a forward slash and is expected back as bin\remove.exe. bzip2
    // makes the entry's stream begin with StreamBzip2, which is checked further down.
    BuildAndRead("uninstaller_destination = \"bin/remove.exe\"\ncompression = \"bzip2\"\n");
    // Block 5183, once, before the languages, holding the image byte for byte.
    std::vector<uint16_t> ids;
    // Records every block id in file order and compares the image block with image_ byte for byte.
    for (const ReadBlockInfo& block : setup_.blocks) {
        ids.push_back(block.header.id);
        if (block.header.id == BlockUninstallerImage)
            EXPECT_EQ(std::string(block.value.begin(), block.value.end()), image_);
    }
    // The image block sits once, between the language names and the first language pack. Each of
    // the two languages adds a pack and a file table, and the area record comes last.
    EXPECT_EQ(ids,
              (std::vector<uint16_t>{BlockSetupLayout, BlockPictureTable, BlockSetupOptions,
                                     BlockLanguageNames, BlockUninstallerImage, BlockLanguagePack,
                                     BlockFileTable, BlockLanguagePack, BlockFileTable, BlockAreaRecord}));

    // The entry's stream: the language's uninstaller texts, then the closing record that the
    // first log's file section replaces.
    const char* kQuestions[] = {"Do you want to remove project and all of its components?",
                                "M\xF6"
                                "chten Sie project und alle zugeh\xF6rigen Komponenten entfernen?"};
    // k = 0 is the first (English) language and k = 1 is Deutsch. kQuestions and kNothing are
    // indexed the same way.
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const std::vector<FileTableEntry>& files = setup_.languages[k].files;
        ASSERT_EQ(files.size(), 2u);
        const FileEntryHeader& h = files[0].header;
        EXPECT_EQ(h.kind, FileKindUninstaller);
        // The flags equal the OS mask bits alone, so no other flag bit may be set on the
        // uninstaller entry.
        EXPECT_EQ(h.flags, uint32_t(FileOsMaskBits));  // every system; no times, not downloaded
        EXPECT_EQ(h.folderKind, uint32_t(FolderInstallRelative));
        EXPECT_EQ(files[0].strings[FileStringPath], "bin\\remove.exe");
        // dataLanguage is k itself, not 0, because each language's texts make a different stream.
        // The entry is the first of that language's table, hence dataEntry 0.
        EXPECT_EQ(h.dataLanguage, k);  // the texts differ: a stream of its own
        EXPECT_EQ(h.dataEntry, 0u);

        std::vector<uint8_t> records;
        std::string error;
        // The stream sits at areaStart + dataOffset and is packedLength bytes long. It decodes
        // into the records that follow the image in the written file.
        ASSERT_TRUE(DecodeStream(setup_.bytes.data() + setup_.areaStart + h.dataOffset, h.packedLength, 1000,
                                 &records, &error))
            << error;
        EXPECT_EQ(setup_.bytes[setup_.areaStart + h.dataOffset], StreamBzip2);
        // Length and Checksum describe the whole file the run writes: image, then records.
        std::string file = image_ + std::string(records.begin(), records.end());
        EXPECT_EQ(h.length, file.size());
        EXPECT_EQ(h.checksum, RotSumUpdate(0, file.data(), file.size()));
        // As the uninstaller reads them: no installation yet, the texts and the install folder one
        // folder up from bin\.
        ASSERT_GE(records.size(), 8u);
        // The stream ends in an 8-byte record: id 0x7F7F (32639, the LogEnd id seen below) with
        // flags 0 and length 0. The complete log built in the registry test ends with flags 2
        // instead and reads as LogOk.
        EXPECT_EQ(std::vector<uint8_t>(records.end() - 8, records.end()),
                  (std::vector<uint8_t>{0x7F, 0x7F, 0, 0, 0, 0, 0, 0}));
        UninstallLogView view;
        // With only the texts and this closing record, the reader reports LogIncomplete rather
        // than failing, and the view can still be queried for texts.
        EXPECT_EQ(ReadUninstallLog(records.data(), uint32_t(records.size()), &view), LogIncomplete);
        LogText text;
        ASSERT_TRUE(UninstallerTextAt(&view, UninstallQuestion, &text));
        EXPECT_EQ(std::string(text.text, text.length), kQuestions[k]);
        ASSERT_TRUE(UninstallerTextAt(&view, UninstallTitle, &text));
        EXPECT_EQ(std::string(text.text, text.length), "project");
        // bin\remove.exe lies one folder below the install folder, so the depth is 1. The inspect
        // test later shows a path without a folder failing against this depth.
        EXPECT_EQ(InstallFolderDepth(&view), 1);
        // Only the English texts override text 6, so its value is checked only for k == 0.
        ASSERT_TRUE(UninstallerTextAt(&view, UninstallDamaged, &text));  // the project's own in English
        if (k == 0) EXPECT_EQ(std::string(text.text, text.length), "project: damaged.");
        // Every text the uninstaller knows, the last one too.
        const char* kNothing[] = {
            "project: nothing.",
            "Mit diesem Deinstallationsprogramm wurde keine Installation abgeschlossen, "
            "daher gibt es nichts zu entfernen."};
        ASSERT_TRUE(UninstallerTextAt(&view, UninstallNothing, &text));
        EXPECT_EQ(std::string(text.text, text.length), kNothing[k]);
        // kUninstallerTextCount is one past the last index, so asking for it must return false.
        EXPECT_FALSE(UninstallerTextAt(&view, kUninstallerTextCount, &text));

        // The project's files follow, their indexes counting the uninstaller.
        EXPECT_EQ(files[1].strings[FileStringPath], "a.txt");
        EXPECT_EQ(files[1].header.kind, 0);
        // The uninstaller takes index 0 in every table, so the project's first file has dataEntry
        // 1.
        EXPECT_EQ(files[1].header.dataEntry, 1u);
    }
    // Verifying the unchanged read-back must report nothing. failures[0] is evaluated only when
    // the list is not empty.
    std::vector<std::string> failures;
    VerifySetup(setup_, &failures);
    EXPECT_TRUE(failures.empty()) << failures[0];
}

// In download mode, project files get FileInPartFile but the uninstaller entry must not, because
// its records are read from the area.
TEST_F(UninstallerTest, StaysInTheSetupWhenFilesAreDownloaded) {
    // The engine reads the uninstaller's records from the FileDataArea only.
    BuildAndRead("download_base = \"http://example.invalid/\"\ndownload = true\n");
    const std::vector<FileTableEntry>& files = setup_.languages[0].files;
    EXPECT_EQ(files[0].header.flags & FileInPartFile, 0u);
    // No uninstaller_destination is given here, so the path is the default file name with no
    // folder.
    EXPECT_EQ(files[0].strings[FileStringPath], "uninstall.exe");  // the default destination
    EXPECT_EQ(files[1].header.flags & FileInPartFile, uint32_t(FileInPartFile));
    EXPECT_EQ(Run({"inspect", Path("setup.exe"), "--verify"}).code, 0);
}

// Appending one byte to the image and updating unpackedSize keeps the block itself consistent.
// Only the image-plus-records length and checksum of the entry stop matching.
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
    // The test expects exactly two failures and checks only the first, for language 0's entry 0.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("language 0, file 0 (uninstall.exe): image and records make"),
              std::string::npos)
        << failures[0];
}

// defaultUninstaller_ points the builder at its own image. A project without the key gets that
// image, a named file replaces it, and false leaves no image block and no uninstaller entry.
TEST_F(UninstallerTest, TheBuildersOwnUnlessTheProjectNamesOneOrNone) {
    defaultUninstaller_ = Path("default-uninstaller.exe");
    Write("default-uninstaller.exe", "MZ the builder's own");
    struct Case {
        const char* setupKeys;
        const char* image;  // nullptr: no uninstaller
    } cases[] = {
        {"", "MZ the builder's own"},
        {"uninstaller = \"tools/uninstall.exe\"\n", nullptr},  // image_, checked below
        {"uninstaller = false\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setupKeys);
        CommandResult result = Build(std::string("[setup]\n") + c.setupKeys +
                                     "[[language]]\n[[file]]\nsource = \"files/a.txt\"\n");
        ASSERT_EQ(result.code, 0) << result.err;
        SetupContents setup;
        ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
        std::string found;
        bool has = false;
        for (const ReadBlockInfo& block : setup.blocks)
            if (block.header.id == BlockUninstallerImage) {
                has = true;
                found.assign(block.value.begin(), block.value.end());
            }
        // Whether a case disables the uninstaller is derived from its keys: only the third
        // contains "false".
        bool none = std::string(c.setupKeys).find("false") != std::string::npos;
        EXPECT_EQ(has, !none);
        // Without an uninstaller, the table holds just a.txt; with one, the uninstaller entry
        // comes first.
        EXPECT_EQ(setup.languages[0].files.size(), none ? 1u : 2u);
        // c.image is nullptr for the named-file case, where the found image must be image_.
        if (has) EXPECT_EQ(found, c.image ? std::string(c.image) : image_);
    }
    // A default that cannot be read stops the build and says how to do without.
    defaultUninstaller_ = Path("missing.exe");
    // An unreadable default image ends the build with exit code 3, and the message must point to
    // uninstaller = false.
    CommandResult result = Build("[setup]\n[[language]]\n");
    EXPECT_EQ(result.code, 3);
    EXPECT_NE(result.err.find("uninstaller = false"), std::string::npos) << result.err;
    result = Build("[setup]\nuninstaller = false\nuninstaller_destination = \"x.exe\"\n[[language]]\n");
    EXPECT_NE(result.err.find(
                  "project.toml:3:27: error: 'uninstaller_destination' has no use with uninstaller = false"),
              std::string::npos)
        << result.err;
}

// The records of block 5189 as (id, root or -1, texts).
struct Removal {
    // The record id from its 8-byte header.
    uint16_t id;
    // The registry root for value and key records, and -1 for every other id.
    int64_t root;
    // The length-prefixed strings in order. For an id that is not a removal record, this is the
    // whole payload as one text.
    std::vector<std::string> texts;
    bool operator==(const Removal& o) const { return id == o.id && root == o.root && texts == o.texts; }
};

// Walks the payload as consecutive records, each an 8-byte header and then h.length payload bytes.
// Any tail shorter than a header is ignored.
std::vector<Removal> RemovalsOf(const std::vector<uint8_t>& payload) {
    std::vector<Removal> found;
    for (size_t at = 0; at + 8 <= payload.size();) {
        DataBlockHeader h;
        memcpy(&h, payload.data() + at, 8);
        size_t p = at + 8, end = p + h.length;
        Removal r{h.id, -1, {}};
        // Non-removal ids are kept whole. Setting p to end skips the string loop below for them.
        if (!IsRemovalRecord(h.id)) r.texts.emplace_back(payload.begin() + p, payload.begin() + end), p = end;
        // Only the two registry ids carry a 4-byte root before their strings.
        if (h.id == RemoveRegistryValue || h.id == RemoveRegistryKey) {
            uint32_t root;
            memcpy(&root, payload.data() + p, 4);
            r.root = root;
            p += 4;
        }
        // Each string is a 2-byte length and then that many bytes. A length that would run past
        // the record's end stops the loop, keeping only the strings read so far.
        while (p + 2 <= end) {
            uint16_t n;
            memcpy(&n, payload.data() + p, 2);
            if (p + 2 + n > end) break;
            r.texts.emplace_back(reinterpret_cast<const char*>(payload.data()) + p + 2, n);
            p += 2 + n;
        }
        found.push_back(r);
        // The next record starts right after this one's payload.
        at = end;
    }
    return found;
}

// Expected order: the project's own record, then a record for each removable registry value and
// INI entry from the project's tables, then the folder's registry values and INI entry, then the
// Uninstall key. The "keep" value, the deleted key and the #AppData# INI file produce no record.
TEST_F(UninstallerTest, RemovalRecordsFromTheRegistryAndIniListsTheFolderAndTheUninstallKey) {
    Write("conf/app.ini", "[a]\n");
    CommandResult result = Build(R"([setup]
uninstaller = "tools/uninstall.exe"
[[language]]
title = "Demo"
flags = ["RegisterUninstall", "SaveFolderToRegistry", "SaveFolderToIni"]
folder_registry = { root = "HKLM+HKCU", key = 'Software\Demo', value = 'Dir\UserDir' }
folder_ini = { file = "demo.ini", section = "Demo", key = "Dir" }
uninstall_records = [{ id = 4700, text = "own" }]
[[file]]
source = "conf/app.ini"
destination = 'conf\app.ini'
[[registry]]
root = "HKCU"
key = 'Software\Demo\Settings'
value = "Language"
data = "English"
[[registry]]
root = "HKLM"
key = 'Software\Demo'
value = "Kept"
data = "1"
uninstall = "keep"
[[registry]]
root = "HKCU"
key = 'Software\Old'
delete = true
[[ini]]
file = 'conf\app.ini'
section = "Paths"
key = "Data"
value = "x"
[[ini]]
file = 'C:\Demo\demo.ini'
section = "S"
key = "K"
value = "x"
[[ini]]
file = '#AppData#\demo.ini'
section = "S"
key = "K"
value = "x"
)");
    ASSERT_EQ(result.code, 0) << result.err;
    // An INI file given by another macro cannot be found by the uninstaller.
    EXPECT_NE(
        result.err.find("project.toml:37:1: warning: the uninstaller cannot find '#AppData#\\demo.ini'"),
        std::string::npos)
        << result.err;
    SetupContents setup;
    ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
    // "HKLM+HKCU" with value 'Dir\UserDir' becomes two records: Dir under HKLM and UserDir under
    // HKCU. The relative INI path gains #InstallDir#, and the folder INI file is expected under
    // #Windows#.
    std::vector<Removal> expected = {
        {4700, -1, {"own"}},
        {RemoveRegistryValue, RootCurrentUser, {"Software\\Demo\\Settings", "Language"}},
        {RemoveIniEntry, -1, {"#InstallDir#\\conf\\app.ini", "Paths", "Data"}},
        {RemoveIniEntry, -1, {"C:\\Demo\\demo.ini", "S", "K"}},
        {RemoveRegistryValue, RootLocalMachine, {"Software\\Demo", "Dir"}},
        {RemoveRegistryValue, RootCurrentUser, {"Software\\Demo", "UserDir"}},
        {RemoveIniEntry, -1, {"#Windows#\\demo.ini", "Demo", "Dir"}},
        {RemoveUninstallEntry, -1, {"Demo"}},
    };
    std::vector<Removal> found = RemovalsOf(setup.languages[0].uninstallRecords);
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].id, expected[i].id) << i;
        EXPECT_EQ(found[i].root, expected[i].root) << i;
        EXPECT_EQ(found[i].texts, expected[i].texts) << i;
    }
    // The uninstaller accepts them: a log of one installation with these records.
    std::vector<uint8_t> log = {0x35, 0x12, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};  // 4661, no files
    log.insert(log.end(), setup.languages[0].uninstallRecords.begin(),
               setup.languages[0].uninstallRecords.end());
    // The closing record here has flags 2, unlike the 0 in the uninstaller's own stream, and the
    // whole log must read as LogOk.
    log.insert(log.end(), {0x7F, 0x7F, 2, 0, 0, 0, 0, 0});
    UninstallLogView view;
    EXPECT_EQ(ReadUninstallLog(log.data(), uint32_t(log.size()), &view), LogOk);
    EXPECT_EQ(view.groupCount, 1u);

    // Values other than "remove" and "keep" for a registry table's uninstall key are refused with
    // this message.
    EXPECT_NE(Build("[setup]\n[[language]]\n[[registry]]\nroot = \"HKCU\"\nkey = 'A\\B'\ndata = "
                    "\"\"\nuninstall = \"never\"\n")
                  .err.find("'uninstall' must be \"remove\" or \"keep\""),
              std::string::npos);
}

TEST_F(UninstallerTest, InspectShowsTheTextsAndTheRemovalRecordsAsTheUninstallerReadsThem) {
    CommandResult result = Build(R"([setup]
uninstaller = "tools/uninstall.exe"
uninstaller_destination = 'bin\remove.exe'
[[language]]
title = "Demo"
flags = ["RegisterUninstall"]
uninstall_records = [{ id = 4700, text = "own" }]
[[registry]]
root = "HKCU"
key = 'Software\Demo\Settings'
value = "Language"
data = "English"
[[ini]]
file = 'C:\Demo\demo.ini'
section = "S"
key = "K"
value = "x"
)");
    ASSERT_EQ(result.code, 0) << result.err;
    CommandResult text = Run({"inspect", Path("setup.exe"), "--verify"});
    EXPECT_EQ(text.code, 0) << text.err;
    // Ids 4670, 4672 and 4673 are listed with their kind names, and the project's own 4700 is
    // shown only by its length.
    for (const char* line : {
             "  uninstaller (entry 0): 8 texts, the install folder 1 folder up\n",
             "    text 0: Demo\n",
             "    text 1: Do you want to remove Demo and all of its components?\n",
             "    text 7: No installation was completed with this uninstaller, so there is nothing to "
             "remove.\n",
             "    4700: passed over by the uninstaller, 3 bytes\n",
             "    4670 registry value: HKCU Software\\Demo\\Settings, value \"Language\"\n",
             "    4672 INI entry: C:\\Demo\\demo.ini [S] K\n",
             "    4673 Uninstall key: \"Demo\"\n",
         })
        EXPECT_NE(text.out.find(line), std::string::npos) << line << text.out;
    CommandResult json = Run({"inspect", Path("setup.exe"), "--json"});
    EXPECT_EQ(json.code, 0) << json.err;
    for (const char* member : {
             "\"uninstaller\":{\"entry\":0,\"read\":true,\"sound\":true,\"error\":null,"
             "\"install_folder_depth\":1,\"texts\":[\"Demo\",\"Do you want to remove Demo",
             "{\"id\":4700,\"flags\":0,\"length\":3,\"kind\":\"other\",\"damaged\":false}",
             "\"kind\":\"registry value\",\"damaged\":false,\"root\":1,\"root_name\":\"HKCU\","
             "\"key\":\"Software\\\\Demo\\\\Settings\",\"value\":\"Language\"}",
             "\"kind\":\"INI entry\",\"damaged\":false,\"file\":\"C:\\\\Demo\\\\demo.ini\",\"section\":\"S\","
             "\"key\":\"K\"}",
             "\"kind\":\"Uninstall key\",\"damaged\":false,\"title\":\"Demo\"}",
             "\"uninstall_records_whole\":true",
         })
        EXPECT_NE(json.out.find(member), std::string::npos) << member << "\n" << json.out;

    // The uninstaller's depth must match the folders of its destination.
    SetupContents setup;
    ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
    // Removing the folder from the path makes the path's depth 0 while the texts still say 1,
    // which yields exactly one failure.
    setup.languages[0].files[0].strings[FileStringPath] = "remove.exe";
    std::vector<std::string> failures;
    VerifySetup(setup, &failures);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(
        failures[0],
        "language 0, file 0 (remove.exe): the uninstaller's texts place the install folder 1 folders up, "
        "its path 0");
}

// A record as the UninstallRecords hold it.
std::vector<uint8_t> Record(uint16_t id, std::vector<uint8_t> payload, uint16_t flags = 0) {
    // The 8-byte header is little-endian: 2-byte id, 2-byte flags, 4-byte length. Only the low
    // byte of the length is set, so every payload passed here must be under 256 bytes.
    std::vector<uint8_t> r = {
        uint8_t(id), uint8_t(id >> 8), uint8_t(flags), uint8_t(flags >> 8), uint8_t(payload.size()), 0, 0, 0};
    r.insert(r.end(), payload.begin(), payload.end());
    return r;
}

TEST_F(UninstallerTest, DamagedRemovalRecordsShowAsDamagedAndFailVerify) {
    // 9 bytes: root 1 as 4 bytes, a 2-byte length 1 followed by 'K', then a 2-byte length 0 for
    // the value name.
    const std::vector<uint8_t> kKey = {1, 0, 0, 0, 1, 0, 'K', 0, 0};  // HKCU "K", the default value
    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
        bool whole, damaged;
        const char* problem;  // "" when the uninstaller reads them
    } cases[] = {
        {"a sound value record", Record(RemoveRegistryValue, kKey), true, false, ""},
        {"another id", Record(4700, {1, 2, 3}), true, false, ""},
        {"its value name cut off", Record(RemoveRegistryValue, {1, 0, 0, 0, 1, 0, 'K', 0}), true, true,
         "uninstall record 0 (id 4670) does not hold the fields of its id"},
        {"a byte too many", Record(RemoveRegistryKey, {1, 0, 0, 0, 1, 0, 'K', 0}), true, true,
         "uninstall record 0 (id 4671) does not hold the fields of its id"},
        {"a key with a NUL", Record(RemoveRegistryKey, {1, 0, 0, 0, 2, 0, 'K', 0}), true, true,
         "does not hold the fields of its id"},
        {"an empty title", Record(RemoveUninstallEntry, {0, 0}), true, true, "does not hold the fields"},
        {"the INI file left out", Record(RemoveIniEntry, {0, 0, 1, 0, 'S', 1, 0, 'K'}), true, true,
         "does not hold the fields"},
        {"a header cut off",
         {0x6E, 0x12, 0, 0, 9},
         false,
         false,
         "the uninstall records end inside a record"},
        {"a length past the end", {0x6E, 0x12, 0, 0, 9, 0, 0, 0, 1}, false, false, "end inside a record"},
        {"the log's own closing record", Record(LogEnd, {}, BlockLogEnd), true, false,
         "uninstall record 0 (id 32639) is one of the log's own records"},
        {"a file section", Record(LogFileSection, {0, 0, 0, 0}), true, false,
         "is one of the log's own records"},
        {"the engine's file states", Record(LogFileStates, {0, 0, 0, 0}), true, false,
         "uninstall record 0 (id 4663) is one of the log's own records"},
        {"marked compressed", Record(4700, {1}, BlockCompressed), true, false,
         "uninstall record 0 (id 4700) is marked compressed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool whole;
        // whole tells whether the bytes split exactly into records. Only then does the test expect
        // one record and check its damaged mark.
        std::vector<RemovalView> records = ReadRemovalRecords(c.payload, &whole);
        EXPECT_EQ(whole, c.whole);
        if (c.whole) {
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].damaged, c.damaged);
        }
        std::string problem = RemovalRecordsProblem(c.payload);
        // problem must be empty exactly when c.problem is "". find("") returns 0, so the check
        // below also holds for those cases.
        EXPECT_EQ(problem.empty(), !*c.problem) << problem;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    // A verify failure.
    BuildAndRead("");
    // hasUninstallRecords is set alongside the bytes. The value record lacks the last byte of its
    // value name's length, and the failure is prefixed with the language.
    setup_.languages[1].hasUninstallRecords = true;
    setup_.languages[1].uninstallRecords = Record(RemoveRegistryValue, {1, 0, 0, 0, 1, 0, 'K', 0});
    std::vector<std::string> failures;
    VerifySetup(setup_, &failures);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "language 1: uninstall record 0 (id 4670) does not hold the fields of its id");
}

// Expects the AppendToExistingLog warning at the flag itself, whether given by name in any case or
// by number. The build still succeeds.
TEST_F(UninstallerTest, AppendToExistingLogIsAWarningSayingWhatItIsFor) {
    // By name or by number, at the flag; the setup is still built. A language without it (or a
    // flag list without it) gets no warning.
    struct Case {
        const char* flags;
        const char* where;  // "line:column", "" for no warning
    } cases[] = {
        {"[\"RegisterUninstall\", \"appendtoexistinglog\"]", "4:31"},
        {"[32, 16]", "4:14"},
        {"[\"RegisterUninstall\"]", ""},
    };
    for (const Case& c : cases) {
        CommandResult result = Build(
            "[setup]\nuninstaller = \"tools/uninstall.exe\"\n[[language]]\nflags = " + std::string(c.flags) +
            "\n[[language]]\nname = \"Deutsch\"\n");
        EXPECT_EQ(result.code, 0) << result.err;
        // For the case without the flag, no warning of any kind may appear in the output.
        if (!*c.where) {
            EXPECT_EQ(result.err.find("warning"), std::string::npos) << result.err;
            continue;
        }
        EXPECT_NE(
            result.err.find(Path("project.toml") + ":" + c.where +
                            ": warning: AppendToExistingLog is for add-ons that join the uninstaller of "
                            "an installation already in the folder: their files are added to its log. A "
                            "first installation with it leaves an uninstaller whose log has nothing to "
                            "remove, and registers none"),
            std::string::npos)
            << c.flags << "\n"
            << result.err;
    }
}

}  // namespace
