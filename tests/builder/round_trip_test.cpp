// Builds projects into setup files and reads them back as the engine would.
#include <string.h>

#include "builder/compression.h"
#include "builder/setup_reader.h"
#include "builder/setup_verify.h"
#include "builder_fixture.h"
#include "pe_image.h"
#include "model/language_pack.h"

namespace {

// Two languages and five [[file]] entries that the tests below read back. English uses the setup's
// zlib, while Deutsch overrides it with bzip2. languages = [1] counts from 0, so the tree goes to
// Deutsch only. The empty file overrides compression to bzip2 and turns times off. logs is
// folder-only. tool.dll reuses abc.txt's content and sets most per-file keys.
const char kProject[] = R"(
[setup]
name = "Demo"
compression = "zlib"
installed_key = { root = "HKCU", path = 'Software\Demo\Installed' }
preset = { page = "none", language = 1 }
download_base = "http://127.0.0.1/parts/"

[[language]]
name = "English"
title = "Demo"
default_folder = '#Program Files#\Demo'
folder_registry = { root = "HKLM+HKCU", key = 'Software\Demo', value = 'Dir\UserDir' }
folder_ini = { file = 'C:\windows\demo.ini', section = "Setup", key = "Folder" }
pages = ["language", "welcome", "agreement", "folder", "progress", "finish"]
flags = ["FolderEditable", "RegisterUninstall"]
flags2 = ["PageTitleInCaption"]
[language.texts]
messages = { 0 = "Demo Installer", 40 = "extra" }
agreement = { 3 = { file = "license.txt" } }
section9 = ["nine"]

[[language]]
name = "Deutsch"
title = "Demö"
compression = "bzip2"
default_folder = "#parent#"
[language.texts]
buttons = ["< &Zurück", "&Weiter >", "Abbrechen"]

[[file]]
source = "files/abc.txt"
flags = ["CheckInUse"]

[[file]]
source = "files/tree"
destination = "data"
languages = [1]

[[file]]
source = "files/empty.txt"
times = false
compression = "bzip2"

[[file]]
destination = 'logs'
flags = ["FolderOnly"]

[[file]]
source = "files/abc.txt"
destination = "tool.dll"
folder = "custom"
custom_folder = '#System#'
flags = ["CompareVersion", "SelfRegister"]
version = "1.2.3.4"
version_language = 1033
run_stage = 2
systems = ["winxp", "vista"]
shortcut_folders = 'Programs\Demo'
shortcut_name = "Demo Tool.lnk"
options = ["MakeReadOnly"]
shortcut_show = "maximized"
)";

// Builds kProject once per test in SetUp and parses it into setup_, so every TEST_F below reads
// the same parsed setup.
class RoundTripTest : public BuilderTest {
protected:
    // The sources must exist before Build, since the builder reads them while building.
    void SetUp() override {
        BuilderTest::SetUp();
        Write("files/abc.txt", "abc");
        Write("files/tree/a.txt", "first file of the tree\n");
        Write("files/tree/sub/b.txt", "abc");  // same content as abc.txt: stored once
        Write("files/empty.txt", "");
        // Uses CRLF breaks and a trailing blank line. TextsMergeDefaultsAndOverrides expects
        // "Terms\nof use", with each CRLF turned into LF and the trailing breaks dropped.
        Write("license.txt", "Terms\r\nof use\r\n\r\n");
        CommandResult result = Build(kProject);
        // A fatal failure in SetUp makes gtest skip the test body, so no test reads an unbuilt
        // setup_.
        ASSERT_EQ(result.code, 0) << result.err;
        ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup_));
        // The message after << is evaluated only when the assertion fails, so problems[0] is read
        // only when problems is not empty.
        ASSERT_TRUE(setup_.problems.empty()) << setup_.problems[0];
        // The tests below index languages[0] and languages[1] directly and rely on this.
        ASSERT_EQ(setup_.languages.size(), 2u);
    }

    // Uses at(), so an index past the block list throws std::out_of_range instead of reading
    // beyond the vector.
    const ReadBlockInfo& BlockAt(size_t index) { return setup_.blocks.at(index); }

    // The decoded content of a file entry's stream.
    std::string Content(const FileTableEntry& entry) {
        std::vector<uint8_t> out;
        std::string error;
        // dataOffset counts from areaStart, the file position where the data area begins. The
        // stream's first byte is its method.
        const uint8_t* stream = setup_.bytes.data() + setup_.areaStart + entry.header.dataOffset;
        // The limit 1 << 20 is 1,048,576, far above any content these tests write.
        EXPECT_TRUE(DecodeStream(stream, entry.header.packedLength, 1 << 20, &out, &error)) << error;
        return std::string(out.begin(), out.end());
    }

    SetupContents setup_;
};

// The block order, and which blocks are compressed, as the reader finds them in the file.
TEST_F(RoundTripTest, BlocksComeInTheLoadersOrder) {
    EXPECT_EQ(setup_.magicOffset, 2000);  // right behind the 2,000-byte image
    // The records begin 6 bytes past the magic offset (2006 - 2000).
    EXPECT_EQ(setup_.recordsOffset, 2006u);
    std::vector<uint16_t> ids;
    for (const ReadBlockInfo& block : setup_.blocks) ids.push_back(block.header.id);
    // Each language's pack and file table follow in language order: English at indices 5 and 6,
    // Deutsch at 7 and 8. The area record closes the list at index 9.
    EXPECT_EQ(ids,
              (std::vector<uint16_t>{BlockSetupLayout, BlockPictureTable, BlockSetupOptions,
                                     BlockLanguageNames, BlockStartPreset, BlockLanguagePack, BlockFileTable,
                                     BlockLanguagePack, BlockFileTable, BlockAreaRecord}));
    // Each language's blocks use its own compression; the options, the names and the preset are
    // always raw.
    EXPECT_EQ(BlockAt(0).header.flags, BlockCompressed);
    // The layout block and the picture table use the setup-wide compression = "zlib".
    EXPECT_EQ(BlockAt(0).method, StreamZlib);
    EXPECT_EQ(BlockAt(1).method, StreamZlib);
    EXPECT_EQ(BlockAt(2).header.flags, 0);
    // The options block is raw and 4 bytes long: one 32-bit set of option bits.
    EXPECT_EQ(BlockAt(2).header.length, 4u);
    // SetupUpgrade appears because English sets RegisterUninstall. The Defaults row of
    // kOptionsCases shows that without it the bit is absent.
    EXPECT_EQ(
        setup_.options,
        uint32_t(SetupRollback | SetupUpgrade | SetupProgressByBytes | SetupAutoLanguage));  // the defaults
    EXPECT_EQ(BlockAt(3).header.flags, 0);
    EXPECT_EQ(BlockAt(4).header.flags, 0);
    EXPECT_EQ(BlockAt(4).header.length, 4u);
    EXPECT_EQ(BlockAt(5).method, StreamZlib);
    // Blocks 7 and 8 are Deutsch's pack and file table, which use that language's own bzip2.
    EXPECT_EQ(BlockAt(7).method, StreamBzip2);
    EXPECT_EQ(BlockAt(8).method, StreamBzip2);

    // The area record carries the area size twice and the area runs to the end of the file.
    const ReadBlockInfo& area = BlockAt(9);
    EXPECT_EQ(area.header.flags, 0);
    // This length is one of the two copies of the area size.
    EXPECT_EQ(area.header.length, setup_.areaSize);
    // Nothing follows the data area, so its start plus its size is the file's length.
    EXPECT_EQ(setup_.areaStart + setup_.areaSize, setup_.bytes.size());
}

// kProject sets no layout keys, so these are the builder's defaults: a 490 x 348 window, a
// 48-pixel button bar and Tahoma at height -11 and weight 400.
TEST_F(RoundTripTest, LayoutAndPreset) {
    ASSERT_TRUE(setup_.hasLayout);
    const SetupLayoutHeader& layout = setup_.layout;
    EXPECT_EQ(layout.width, 490);
    EXPECT_EQ(layout.height, 348);
    EXPECT_EQ(layout.buttonBarHeight, 48);
    EXPECT_EQ(layout.font.height, -11);
    EXPECT_EQ(layout.font.weight, 400);
    EXPECT_STREQ(layout.font.faceName, "Tahoma");
    // The "HKCU" root of installed_key is stored as the number 0x80000001.
    EXPECT_EQ(layout.installedKeyRoot, 0x80000001u);
    EXPECT_EQ(setup_.installedKeyPath, "Software\\Demo\\Installed");
    EXPECT_EQ(setup_.downloadBase, "http://127.0.0.1/parts/");
    EXPECT_EQ(layout.requiredPath, 0u);
    // A page frame for every page kind (0 to 6 and 10), none in the other slots.
    for (int n = 0; n < kPageFrameSlots; ++n) EXPECT_EQ(layout.pageFrames[n] != 0, n <= 6 || n == 10) << n;
    ASSERT_TRUE(setup_.hasPreset);
    // page = "none" becomes kNoPresetPage, and language = 1 is kept as given.
    EXPECT_EQ(setup_.preset.presetPage, kNoPresetPage);
    EXPECT_EQ(setup_.preset.presetLanguage, 1);
}

TEST_F(RoundTripTest, LanguagePackSettings) {
    const ReadLanguage& english = setup_.languages[0];
    EXPECT_EQ(english.name, "English");
    EXPECT_EQ(english.title, "Demo");
    EXPECT_EQ(english.defaultFolder, "#Program Files#\\Demo");
    // The "HKLM+HKCU" root of folder_registry becomes RootLocalMachineThenUser.
    EXPECT_EQ(english.header.folderRegRoot, uint32_t(RootLocalMachineThenUser));
    EXPECT_EQ(english.folderRegKey, "Software\\Demo");
    // Literal TOML strings keep their backslashes single, so the value stays 'Dir\UserDir' in one
    // piece.
    EXPECT_EQ(english.folderRegValue, "Dir\\UserDir");
    EXPECT_EQ(english.folderIniFile, "C:\\windows\\demo.ini");
    EXPECT_EQ(english.folderIniSection, "Setup");
    EXPECT_EQ(english.folderIniKey, "Folder");
    EXPECT_EQ(english.pages, (std::vector<uint8_t>{PageLanguage, PageWelcome, PageAgreement, PageFolder,
                                                   PageProgress, PageFinish}));
    EXPECT_EQ(english.header.packFlags, FolderEditable | RegisterUninstall);
    EXPECT_EQ(english.header.packFlags2, uint32_t(PageTitleInCaption));
    EXPECT_EQ(english.header.languageId, 0x0409);  // from the default texts the name names

    const ReadLanguage& german = setup_.languages[1];
    // The two UTF-8 bytes of ö in the project become the single byte 0xF6.
    EXPECT_EQ(german.title, "Dem\xF6");           // Windows-1252
    EXPECT_EQ(german.header.languageId, 0x0407);  // "Deutsch", the German texts' own name
    EXPECT_EQ(german.defaultFolder, "#parent#");
    // A zero offset marks a string that was never set, since Deutsch has neither folder_registry
    // nor folder_ini.
    EXPECT_EQ(german.header.folderRegKey, 0u);  // no registry memory
    EXPECT_EQ(german.header.folderIniFile, 0u);
    // Without a page list: welcome, folder, confirmation, progress, finish.
    EXPECT_EQ(german.pages, (std::vector<uint8_t>{0, 3, 4, 5, 6}));
}

// English starts from its default texts. Messages 0 and 40 are overridden, agreement 3 is read
// from a file, and section9 is given as a whole list.
TEST_F(RoundTripTest, TextsMergeDefaultsAndOverrides) {
    const ReadLanguage& english = setup_.languages[0];
    for (int s = 0; s < kTextSectionCount; ++s) EXPECT_TRUE(english.sectionPresent[s]) << s;
    EXPECT_EQ(english.texts[TextsMessages][0], "Demo Installer");
    // Setting index 40 grows messages to 41 entries, and any index with no default text is filled
    // with an empty string.
    EXPECT_EQ(english.texts[TextsMessages].size(), 41u);
    EXPECT_EQ(english.texts[TextsMessages][39], "");  // the gap up to an added index
    EXPECT_EQ(english.texts[TextsMessages][40], "extra");
    // The default texts carry the project's title "Demo".
    EXPECT_EQ(english.texts[TextsMessages][15], "The installation of Demo was not completed.");
    EXPECT_EQ(english.texts[TextsAgreement][3], "Terms\nof use");  // from a file, one LF per break
    // section9 is the TextsUnused section, replaced by the one-element list.
    EXPECT_EQ(english.texts[TextsUnused], std::vector<std::string>{"nine"});
    EXPECT_EQ(english.texts[TextsWelcome][0], "Welcome to the Demo Setup");
    EXPECT_EQ(english.texts[TextsFolder][8], "%d MB");
    EXPECT_EQ(english.texts[TextsButtons][6], "&Restart");
    EXPECT_EQ(english.texts[TextsFinish][9], "");  // would force a restart when set
    // Section 11 is present in the pack but holds no texts.
    EXPECT_TRUE(english.texts[11].empty());

    // A full list replaces the section.
    const ReadLanguage& german = setup_.languages[1];
    // Three buttons replace the whole section, where English has at least seven. The literal is
    // split after \xFC so that the following "c" is not read as part of the hex escape.
    EXPECT_EQ(german.texts[TextsButtons], (std::vector<std::string>{"< &Zur\xFC"
                                                                    "ck",
                                                                    "&Weiter >", "Abbrechen"}));
    // Deutsch's own default message 0, filled with the converted title.
    EXPECT_EQ(german.texts[TextsMessages][0], "Dem\xF6 Setup");
}

// Passes each language-pack block through FixUpLanguagePack and checks that it reads the same
// title and texts as the reader did.
TEST_F(RoundTripTest, TheEnginesFixUpAcceptsEveryPack) {
    for (const ReadBlockInfo& block : setup_.blocks) {
        if (block.header.id != BlockLanguagePack) continue;
        // FixUpLanguagePack takes a writable pointer, so it gets a copy of the block's bytes and
        // setup_ stays untouched.
        std::vector<uint8_t> record = block.value;
        LanguagePack pack;
        ASSERT_TRUE(FixUpLanguagePack(record.data(), uint32_t(record.size()), &pack));
        // block.language names the language the pack belongs to, which selects the ReadLanguage to
        // compare with.
        const ReadLanguage& language = setup_.languages[block.language];
        EXPECT_EQ(std::string(pack.Title), language.title);
        EXPECT_EQ(std::string(GetPackText(&pack, TextsButtons, 1)), language.texts[TextsButtons][1]);
        EXPECT_STREQ(GetPackText(&pack, TextsMessages, 31), language.texts[TextsMessages][31].c_str());
    }
}

TEST_F(RoundTripTest, FileEntries) {
    const std::vector<FileTableEntry>& english = setup_.languages[0].files;
    const std::vector<FileTableEntry>& german = setup_.languages[1].files;
    std::vector<std::string> names;
    // Deutsch gets all six entries in project order. The folder source is expanded in place into
    // data\a.txt and data\sub\b.txt, with backslash separators.
    for (const FileTableEntry& entry : german) names.push_back(entry.strings[0]);
    EXPECT_EQ(names, (std::vector<std::string>{"abc.txt", "data\\a.txt", "data\\sub\\b.txt", "empty.txt",
                                               "logs", "tool.dll"}));
    // English has abc.txt, empty.txt, logs and tool.dll.
    ASSERT_EQ(english.size(), 4u);  // the tree is German only

    const FileEntryHeader& abc = english[0].header;
    EXPECT_EQ(abc.length, 3u);
    EXPECT_EQ(abc.checksum, 0x2ABu);  // RotSum of "abc"
    // With no systems key, the whole OS mask is set. tool.dll below keeps only the two systems it
    // names.
    EXPECT_EQ(abc.flags, FileCheckInUse | FileHasFileTimes | FileOsMaskBits);
    EXPECT_EQ(abc.folderKind, uint32_t(FolderInstallRelative));
    // The first stored stream, which starts the data area.
    EXPECT_EQ(abc.dataOffset, 0u);
    EXPECT_TRUE(english[0].hasTimes);
    // times was not turned off, so the file's write time is recorded and non-zero.
    EXPECT_NE(english[0].times.lastWrite[1], 0u);
    EXPECT_EQ(english[0].strings.size(), 9u);
    EXPECT_EQ(Content(english[0]), "abc");

    const FileEntryHeader& empty = english[1].header;
    EXPECT_EQ(empty.length, 0u);
    EXPECT_EQ(empty.packedLength, 1u);  // the method byte alone
    // That byte is the method taken from the entry's own compression = "bzip2".
    EXPECT_EQ(setup_.bytes[setup_.areaStart + empty.dataOffset], StreamBzip2);
    EXPECT_EQ(empty.flags & FileHasFileTimes, 0u);

    const FileEntryHeader& logs = english[2].header;
    EXPECT_EQ(logs.flags & FileFolderOnly, uint32_t(FileFolderOnly));
    // A folder-only entry stores no stream. Its dataEntry of 2 is its own index.
    EXPECT_EQ(logs.packedLength, 0u);
    EXPECT_EQ(logs.dataEntry, 2u);

    const FileTableEntry& tool = english[3];
    EXPECT_EQ(tool.header.flags & FileOsMaskBits, OsWinXP | OsVistaOrLater);
    // run_stage = 2, read back through the mask and the shift.
    EXPECT_EQ((tool.header.flags & FileRunStageMask) >> kRunStageShift, 2u);
    EXPECT_EQ(tool.header.options, OptionMakeReadOnly | 2u);
    // folder = "custom" is stored as FolderFromString9, with custom_folder in the FileStringFolder
    // string.
    EXPECT_EQ(tool.header.folderKind, uint32_t(FolderFromString9));
    ASSERT_TRUE(tool.hasVersion);
    EXPECT_EQ(tool.version.versionHigh, 0x00010002u);
    EXPECT_EQ(tool.version.versionLow, 0x00030004u);
    EXPECT_EQ(tool.version.languageId, 1033u);
    ASSERT_EQ(tool.strings.size(), 10u);
    EXPECT_EQ(tool.strings[FileStringShortcutFolders], "Programs\\Demo");
    EXPECT_EQ(tool.strings[FileStringShortcutName], "Demo Tool.lnk");
    EXPECT_EQ(tool.strings[FileStringFolder], "#System#");
    // Entries lie back to back, so tool's offset minus logs's offset equals logs's recordSize.
    EXPECT_EQ(tool.offset - english[2].offset, english[2].header.recordSize);

    // german[1] is data\a.txt, the one Deutsch entry with a stream of its own.
    EXPECT_EQ(Content(german[1]), "first file of the tree\n");
}

// Content that is the same in several entries is stored once. The other entries point at the first
// copy's language and entry.
TEST_F(RoundTripTest, IdenticalContentIsStoredOnce) {
    const std::vector<FileTableEntry>& english = setup_.languages[0].files;
    const std::vector<FileTableEntry>& german = setup_.languages[1].files;
    // tool.dll, the German abc.txt and data\sub\b.txt all hold "abc": they name English entry 0.
    for (const FileTableEntry* entry : {&english[3], &german[0], &german[2]}) {
        EXPECT_EQ(entry->header.dataLanguage, 0) << entry->strings[0];
        EXPECT_EQ(entry->header.dataEntry, 0u) << entry->strings[0];
        EXPECT_EQ(entry->header.dataOffset, english[0].header.dataOffset);
        EXPECT_EQ(entry->header.packedLength, english[0].header.packedLength);
        EXPECT_EQ(entry->header.checksum, 0x2ABu);
    }
    // An entry with new content names itself.
    EXPECT_EQ(german[1].header.dataLanguage, 1);
    EXPECT_EQ(german[1].header.dataEntry, 1u);
    // Streams: abc (zlib), the empty file (bzip2), a.txt (zlib) and nothing else.
    EXPECT_EQ(setup_.areaSize, english[0].header.packedLength + 1 + german[1].header.packedLength);
}

// VerifySetup reports every inconsistency it finds, and failures[0] is printed only when the check
// fails.
TEST_F(RoundTripTest, VerifiesClean) {
    std::vector<std::string> failures;
    VerifySetup(setup_, &failures);
    EXPECT_TRUE(failures.empty()) << failures[0];
}

// Two builds of the same project and sources into different outputs must give the same bytes. A
// 50,004-byte text and a second language using bzip2 make both methods do real work.
TEST_F(BuilderTest, BuildsAreByteIdentical) {
    Write("files/a.txt", std::string(50000, 'x') + "tail");
    Write("files/b.bin", "\x01\x02\x03");
    const char* project = R"(
[[language]]
[[language]]
compression = "bzip2"
[[file]]
source = "files"
)";
    // Both builds must succeed before their outputs are compared.
    ASSERT_EQ(Build(project, "one.exe").code, 0);
    ASSERT_EQ(Build(project, "two.exe").code, 0);
    EXPECT_EQ(ReadBytes("one.exe"), ReadBytes("two.exe"));
}

// The magic moves from 2000 to 4096, and every byte between the 2000-byte image and it must be
// zero.
TEST_F(BuilderTest, MagicOffsetPadsTheImage) {
    Write("files/a.txt", "a");
    ASSERT_EQ(Build("[setup]\nmagic_offset = 4096\n[[language]]\n[[file]]\nsource = \"files/a.txt\"\n").code,
              0);
    std::vector<uint8_t> bytes = ReadBytes("setup.exe");
    EXPECT_EQ(FindMagic(bytes), 4096);
    for (size_t i = 2000; i < 4096; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(BuilderTest, EngineAndOutputChoice) {
    // A 3000-byte image made of "MZ" and 2998 zero bytes, so the magic follows at offset 3000.
    Write("other-engine.exe", "MZ" + std::string(2998, '\0'));
    Write("project.toml", "[setup]\nname = \"Named\"\nengine = \"other-engine.exe\"\n[[language]]\n");
    // The project's engine, and <name>.exe beside the project.
    ASSERT_EQ(Run({"build", Path("project.toml"), "-q"}).code, 0);
    EXPECT_EQ(FindMagic(ReadBytes("Named.exe")), 3000);
    // --engine wins over the project.
    ASSERT_EQ(Run({"build", Path("project.toml"), "-q", "--engine", Path("engine.exe")}).code, 0);
    EXPECT_EQ(FindMagic(ReadBytes("Named.exe")), 2000);
    // [setup] output is relative to the project's folder.
    Write("project.toml", "[setup]\noutput = \"out/x.exe\"\n[[language]]\n");
    // The test creates out first, so it does not show whether the builder would create it.
    std::filesystem::create_directories(Path("out"));
    ASSERT_EQ(Run({"build", Path("project.toml"), "-q"}).code, 0);
    EXPECT_TRUE(std::filesystem::exists(Path("out/x.exe")));
}

// With compression = "none" every block is raw, but each file stream still begins with the zlib
// method.
TEST_F(BuilderTest, NoneStoresBlocksRawAndFilesAsStoredZlib) {
    Write("files/a.txt", "plain text plain text plain text");
    ASSERT_EQ(
        Build("[setup]\ncompression = \"none\"\n[[language]]\n[[file]]\nsource = \"files/a.txt\"\n").code, 0);
    SetupContents setup;
    ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
    ASSERT_TRUE(setup.problems.empty());
    // header.id names the block when one is found compressed.
    for (const ReadBlockInfo& block : setup.blocks) EXPECT_EQ(block.header.flags, 0) << block.header.id;
    const FileEntryHeader& entry = setup.languages[0].files[0].header;
    EXPECT_EQ(setup.bytes[setup.areaStart + entry.dataOffset], StreamZlib);
    EXPECT_GT(entry.packedLength, entry.length);  // level 0 does not shrink it
    std::vector<std::string> failures;
    VerifySetup(setup, &failures);
    EXPECT_TRUE(failures.empty());
}

}  // namespace

namespace {

// The lifecycle keys and the SetupOptions bits they write; no block when nothing is asked for.
struct OptionsCase {
    // The name is the test's suffix and must be unique and a valid gtest name.
    const char* name;
    // Inserted right after the [setup] header.
    const char* setupKeys;
    // Inserted into the one [[language]] after its title.
    const char* languageKeys;
    // Whether the options block must be present.
    bool block;
    // The expected option bits, which read back as 0 when there is no block.
    uint32_t bits;
};

// Defaults carries no SetupUpgrade. RegisterUninstall adds it unless upgrade = false or
// uninstaller = false, and upgrade = true adds it alone. privileges = "user" adds SetupPerUser,
// while "admin" adds nothing. NothingAskedFor turns off the three default bits and expects no
// block at all.
const OptionsCase kOptionsCases[] = {
    {"Defaults", "", "", true, SetupRollback | SetupProgressByBytes | SetupAutoLanguage},
    {"RegisteredUninstallerUpgrades", "", "flags = [\"RegisterUninstall\"]\n", true,
     SetupRollback | SetupUpgrade | SetupProgressByBytes | SetupAutoLanguage},
    {"UpgradeTurnedOff", "upgrade = false\n", "flags = [\"RegisterUninstall\"]\n", true,
     SetupRollback | SetupProgressByBytes | SetupAutoLanguage},
    {"UpgradeAskedFor", "upgrade = true\n", "", true,
     SetupRollback | SetupUpgrade | SetupProgressByBytes | SetupAutoLanguage},
    {"NoUninstallerNoUpgrade", "uninstaller = false\n", "flags = [\"RegisterUninstall\"]\n", true,
     SetupRollback | SetupProgressByBytes | SetupAutoLanguage},
    {"PerUser", "privileges = \"user\"\n", "", true,
     SetupRollback | SetupPerUser | SetupProgressByBytes | SetupAutoLanguage},
    {"Admin", "privileges = \"admin\"\n", "", true, SetupRollback | SetupProgressByBytes | SetupAutoLanguage},
    {"AutoLanguageTurnedOff", "auto_language = false\n", "", true, SetupRollback | SetupProgressByBytes},
    {"NothingAskedFor", "rollback = false\nprogress = \"files\"\nauto_language = false\n", "", false, 0},
};

class SetupOptionsTest : public BuilderTest, public ::testing::WithParamInterface<OptionsCase> {};

// Builds [setup] with the case's keys and one language titled "Product" with one file, then reads
// back the options.
TEST_P(SetupOptionsTest, KeysGiveTheirBits) {
    const OptionsCase& c = GetParam();
    Write("a.txt", "abc");
    WriteBytes("engine.exe", ImageWithManifest());  // a per-user setup's manifest is rewritten
    // [setup] is written even when setupKeys is empty, as in Defaults.
    CommandResult result =
        Build(std::string("[setup]\n") + c.setupKeys + "[[language]]\ntitle = \"Product\"\n" +
              c.languageKeys + "[[file]]\nsource = \"a.txt\"\n");
    ASSERT_EQ(result.code, 0) << result.err;
    SetupContents setup;
    ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
    EXPECT_TRUE(setup.problems.empty());
    EXPECT_EQ(setup.hasOptions, c.block);
    EXPECT_EQ(setup.options, c.bits);
}

INSTANTIATE_TEST_SUITE_P(Table, SetupOptionsTest, ::testing::ValuesIn(kOptionsCases),
                         [](const ::testing::TestParamInfo<OptionsCase>& info) { return info.param.name; });

// The names of the languages in UTF-16, for a language page that shows each in its own script:
// written for several languages or a name outside ASCII, read back by inspect.
TEST_F(BuilderTest, LanguageNamesAreStoredInUtf16WhenAPageCouldGarbleThem) {
    // block says whether the UTF-16 names block is expected.
    struct Case {
        const char* what;
        std::vector<const char*> names;
        bool block;
    } cases[] = {
        {"one name in ASCII", {"English"}, false},
        {"one name outside ASCII", {"Русский"}, true},
        {"several languages, ASCII names", {"English", "Deutsch"}, true},
        {"three scripts", {"Русский", "日本語", "Polski"}, true},
    };
    Write("a.txt", "abc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string project = "[setup]\nname = \"P\"\n";
        // Each name gets its own [[language]] table, in the order given.
        for (const char* name : c.names) project += "[[language]]\nname = \"" + std::string(name) + "\"\n";
        project += "[[file]]\nsource = \"a.txt\"\n";
        CommandResult result = Build(project);
        ASSERT_EQ(result.code, 0) << result.err;
        SetupContents setup;
        ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
        EXPECT_TRUE(setup.problems.empty());
        EXPECT_EQ(setup.hasLanguageNames, c.block);
        for (size_t k = 0; k < c.names.size(); ++k)
            EXPECT_EQ(WideLanguageName(setup, k), c.block ? c.names[k] : "") << k;
    }
    // Each case overwrites setup.exe, so inspect reads the last build, the three-scripts case.
    CommandResult shown = Run({"inspect", Path("setup.exe")});
    EXPECT_NE(shown.out.find("  name in UTF-16: 日本語\n"), std::string::npos) << shown.out;
}

// The default buttons widen for the captions of a language that needs it (Japanese: 6 full-width
// characters in "インストール(&I)"), all three alike, and stay within the window.
TEST_F(BuilderTest, DefaultButtonsAreWideEnoughForEveryLanguagesCaptions) {
    // width is the width every button must have in that case.
    struct Case {
        const char* what;
        const char* languages;
        int32_t width;
    } cases[] = {
        {"English", "[[language]]\nname = \"English\"\n", 75},
        {"German, Russian, Korean and Chinese fit",
         "[[language]]\nname = \"Deutsch\"\n[[language]]\nname = \"Русский\"\n"
         "[[language]]\nname = \"한국어\"\n[[language]]\nname = \"简体中文\"\n",
         75},
        // 6 characters of 11 pixels and "(I)" of 3 x 4.9: 81, and 8 on each side.
        {"Japanese", "[[language]]\nname = \"日本語\"\n", 97},
        {"English with Japanese", "[[language]]\nname = \"English\"\n[[language]]\nname = \"日本語\"\n", 97},
        {"a long caption of the project's own",
         "[[language]]\nname = \"English\"\n[language.texts]\nbuttons = { 3 = \"Install everything now\" }\n",
         124},
        {"never wider than a third of the window",
         "[[language]]\nname = \"日本語\"\n[language.texts]\nbuttons = { 3 = "
         "\"インストールインストールインストール\" }\n",
         (490 - 22) / 3},
    };
    Write("a.txt", "abc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the languages and their texts change between cases. The window keeps its default
        // width of 490.
        CommandResult result =
            Build(std::string("[setup]\nname = \"P\"\n") + c.languages + "[[file]]\nsource = \"a.txt\"\n");
        ASSERT_EQ(result.code, 0) << result.err;
        SetupContents setup;
        ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
        ASSERT_EQ(setup.buttonBarControls.size(), 3u);
        // All three buttons must share the same width.
        for (const ControlRecord& button : setup.buttonBarControls)
            EXPECT_EQ(button.right - button.left, c.width) << button.id;
        // The last button ends 11 pixels inside the 490-pixel window. With 11 on each side, the
        // cap case gives (490 - 22) / 3 = 156.
        EXPECT_EQ(setup.buttonBarControls[2].right, 490 - 11);
    }
}

}  // namespace
