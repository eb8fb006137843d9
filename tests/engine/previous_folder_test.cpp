// The remembered install folder: Wine's real registry, INI files and file system.
#include <gtest/gtest.h>

#include <string>

#include "container/block_loader.h"
#include "startup/install_data_start.h"
#include "model/language_pack.h"
#include "engine/language_selection.h"
#include "startup/previous_folder.h"
#include "base/run_state.h"
#include "tests/engine/container_writer.h"
#include "tests/engine/test_support.h"
#include "tests/host/pack_fixture.h"

namespace {

// Relative key written under both HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, so the folder that
// comes back shows which root the lookup read.
const char kKey[] = "Software\\TovraTests\\Folder";
// Written under HKEY_CURRENT_USER only, so a root-4 case can show the lookup falling back to HKCU
// when the key is absent under HKLM.
const char kUserOnlyKey[] = "Software\\TovraTests\\UserOnly";
// Filled by WritePrivateProfileStringA in SetUpTestSuite with a Setup section holding the keys Dir
// and Lower.
const char kIni[] = "C:\\TovraTests\\setup.ini";

// Creates the key, or opens it if it already exists, and stores a REG_SZ value; a failed ASSERT
// returns from this helper only, not from the calling test.
void SetValue(HKEY root, const char* key, const char* name, const std::string& data) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
    // The size counts the terminating zero, unlike SetRawValue, so the stored string is always
    // terminated.
    ASSERT_EQ(RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             DWORD(data.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(k);
}

// A value stored exactly as `data` is, without a terminator added.
void SetRawValue(const char* key, const char* name, DWORD type, const std::string& data) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    // The size is exactly data.size(), so a 260-character string is stored with no zero after it
    // and a REG_DWORD gets just its 4 bytes.
    ASSERT_EQ(
        RegSetValueExA(k, name, 0, type, reinterpret_cast<const BYTE*>(data.data()), DWORD(data.size())),
        ERROR_SUCCESS);
    RegCloseKey(k);
}

// A path of `length` characters that names C:\TovraTests\AppA ("\." repeated), so that cutting
// it short would still name an existing folder.
std::string DottedPath(size_t length) {
    // The base is 18 characters, and each "\." pair adds 2 while the result stays within length.
    std::string path = "C:\\TovraTests\\AppA";
    while (path.size() + 2 <= length) path += "\\.";
    // An odd length stops one short and ends in a backslash: for 259, 120 pairs give 258
    // characters and this adds the 259th.
    if (path.size() < length) path += "\\";
    return path;
}

// Mirrors the header fields that PackWith fills; aggregate initialization leaves trailing members
// null, so a four-member case has no INI memory.
struct Memory {
    const char* defaultFolder;  // null: absent
    // Copied to folderRegRoot as given; the cases use the named roots, 0 and 7, which one case
    // expects to read as HKCU.
    uint32_t root;
    const char* key;  // null: no registry memory
    // For the HKLM-then-HKCU root this may hold two names split by a backslash, as in
    // "InLm\\InCu".
    const char* value;
    const char* iniFile;  // null: no INI memory
    const char* iniSection;
    const char* iniKey;
};

// Each string is added only when its member is non-null, so an absent one keeps the fixture
// header's starting value; the root is always copied.
Bytes PackWith(const Memory& m) {
    PackFixture f;
    if (m.defaultFolder) f.header.defaultFolder = f.AddString(m.defaultFolder);
    f.header.folderRegRoot = m.root;
    if (m.key) f.header.folderRegKey = f.AddString(m.key);
    if (m.value) f.header.folderRegValue = f.AddString(m.value);
    if (m.iniFile) f.header.folderIniFile = f.AddString(m.iniFile);
    if (m.iniSection) f.header.folderIniSection = f.AddString(m.iniSection);
    if (m.iniKey) f.header.folderIniKey = f.AddString(m.iniKey);
    return f.Build();
}

class PreviousFolder : public testing::Test {
protected:
    // Runs once for the whole suite, so every test shares these folders and values;
    // CreateDirectoryA results are not checked, so folders left by an earlier run do not stop the
    // setup.
    static void SetUpTestSuite() {
        for (const char* dir : {"C:\\TovraTests", "C:\\TovraTests\\AppA", "C:\\TovraTests\\AppB", "C:\\Apps",
                                "C:\\Apps\\Tool", "C:\\Some Long Folder"})
            CreateDirectoryA(dir, nullptr);
        // Gives the "Tool" value an existing file, whose folder and that folder's parent are the
        // results the quoted-file cases expect.
        ASSERT_TRUE(WriteBytes("C:\\Apps\\Tool\\tool.exe", Text("MZ")));

        // "InLm" exists under both roots with different folders: AppB means HKLM was read, C:\Apps
        // means HKCU was.
        SetValue(HKEY_LOCAL_MACHINE, kKey, "InLm", "C:\\TovraTests\\AppB");
        SetValue(HKEY_CURRENT_USER, kKey, "InCu", "C:\\TovraTests\\AppA");
        SetValue(HKEY_CURRENT_USER, kKey, "InLm", "C:\\Apps");  // the HKLM name, under HKCU
        // Under HKEY_USERS the full path, including the .DEFAULT profile, is passed as the key.
        SetValue(HKEY_USERS, ".DEFAULT\\Software\\TovraTests\\Folder", "InUsers", "C:\\Apps");
        SetValue(HKEY_CURRENT_USER, kUserOnlyKey, "Dir", "C:\\TovraTests\\AppA");
        // The lengths 300, 260 and 259 straddle a 260-character limit; the cases accept only the
        // 259-character value.
        SetValue(HKEY_CURRENT_USER, kKey, "Long", DottedPath(300));
        SetValue(HKEY_CURRENT_USER, kKey, "Exactly260", DottedPath(260));
        SetValue(HKEY_CURRENT_USER, kKey, "Fits259", DottedPath(259));
        // The quotes are part of the stored string, around a file name.
        SetValue(HKEY_CURRENT_USER, kKey, "Tool", "\"C:\\Apps\\Tool\\tool.exe\"");
        // Text after the closing quote must be ignored.
        SetValue(HKEY_CURRENT_USER, kKey, "QuotedFolder", "\"C:\\TovraTests\\AppA\" /extra");
        // An opening quote with no closing one; the case expects the default folder.
        SetValue(HKEY_CURRENT_USER, kKey, "OpenQuote", "\"C:\\TovraTests\\AppA");
        SetValue(HKEY_CURRENT_USER, kKey, "Nowhere", "C:\\TovraTests\\Nowhere");
        SetValue(HKEY_CURRENT_USER, kKey, "NowhereFile", "C:\\TovraTests\\Nowhere\\x.exe");
        SetValue(HKEY_CURRENT_USER, kKey, "MissingFile", "C:\\TovraTests\\AppA\\missing.exe");
        // Differs from the real folder only in case, so the result shows whether the stored case
        // is restored.
        SetValue(HKEY_CURRENT_USER, kKey, "LowerCase", "c:\\some long folder");
        SetValue(HKEY_CURRENT_USER, kKey, "TrailingSlash", "c:\\some long folder\\");
        SetValue(HKEY_CURRENT_USER, kKey, "UpperCase", "C:\\TOVRATESTS\\APPA");
        SetValue(HKEY_CURRENT_USER, kKey, "Empty", "");
        // DottedPath(260) is already 260 characters, so substr keeps all of it; SetRawValue stores
        // it without a terminator.
        SetRawValue(kKey, "Unterminated260", REG_SZ, DottedPath(260).substr(0, 260));
        // A four-byte non-string value, which the lookup must not take as a folder.
        SetRawValue(kKey, "Number", REG_DWORD, std::string("\x07\x00\x00\x00", 4));

        WritePrivateProfileStringA("Setup", "Dir", "C:\\TovraTests\\AppA", kIni);
        // Lowercase on purpose, so an INI case can check that the stored case is restored.
        WritePrivateProfileStringA("Setup", "Lower", "c:\\tovratests\\appb", kIni);
    }

    // Clears both paths before each test so that nothing left by the previous lookup is mistaken
    // for a result.
    void SetUp() override {
        ::Run.TempPath[0] = 0;
        ::Run.currentFolder[0] = 0;
    }

    // Runs the lookup for a pack with `m`, starting from `start`; returns currentFolder.
    static std::string LookUp(const Memory& m, const char* start = "C:\\Start") {
        // EXPECT rather than ASSERT on the fix-up, so the lookup still runs and its result is
        // still returned when fix-up fails.
        Bytes record = PackWith(m);
        LanguagePack pack;
        EXPECT_TRUE(FixUpLanguagePack(record.data(), uint32_t(record.size()), &pack));
        lstrcpynA(::Run.currentFolder, start, kPathSize);
        // The result is read back from ::Run.currentFolder, which was seeded with start; when
        // nothing is found and there is no default folder, the start is what comes back.
        LookUpPreviousFolder(&pack);
        if (m.value) EXPECT_STREQ(pack.FolderRegValue, m.value);  // the name split is undone
        return ::Run.currentFolder;
    }
};

TEST_F(PreviousFolder, RegistryMemory) {
    const char* def = "C:\\Default";
    struct Case {
        const char* name;
        Memory memory;
        const char* expected;
    };
    // A registry value that is missing, empty, too long, unterminated, not a string or naming no
    // existing folder falls back to the default folder, for example "Nowhere" yields C:\Default;
    // "Tool" yields C:\Apps\Tool, or C:\Apps with #parent# in either case.
    const Case cases[] = {
        {"HKCU", {def, RootCurrentUser, kKey, "InCu"}, "C:\\TovraTests\\AppA"},
        {"HKLM", {def, RootLocalMachine, kKey, "InLm"}, "C:\\TovraTests\\AppB"},
        {"HKU", {def, RootUsers, ".DEFAULT\\Software\\TovraTests\\Folder", "InUsers"}, "C:\\Apps"},
        {"root 7 means HKCU", {def, 7, kKey, "InCu"}, "C:\\TovraTests\\AppA"},
        {"HKLM has no HKCU fallback", {def, RootLocalMachine, kKey, "InCu"}, def},
        {"root 4: HKLM name first",
         {def, RootLocalMachineThenUser, kKey, "InLm\\InCu"},
         "C:\\TovraTests\\AppB"},
        {"root 4: HKCU name second",
         {def, RootLocalMachineThenUser, kKey, "Gone\\InCu"},
         "C:\\TovraTests\\AppA"},
        {"root 4: one name for both", {def, RootLocalMachineThenUser, kKey, "InCu"}, "C:\\TovraTests\\AppA"},
        {"root 4: key only under HKCU",
         {def, RootLocalMachineThenUser, kUserOnlyKey, "Dir"},
         "C:\\TovraTests\\AppA"},
        {"root 4: neither name", {def, RootLocalMachineThenUser, kKey, "Gone\\AlsoGone"}, def},
        {"missing key", {def, RootCurrentUser, "Software\\TovraTests\\NoSuchKey", "InCu"}, def},
        {"missing value", {def, RootCurrentUser, kKey, "NoSuchValue"}, def},
        {"empty value", {def, RootCurrentUser, kKey, "Empty"}, def},
        {"value too long for 260 characters", {def, RootCurrentUser, kKey, "Long"}, def},
        {"value of exactly 260 characters", {def, RootCurrentUser, kKey, "Exactly260"}, def},
        {"260 bytes without a terminator", {def, RootCurrentUser, kKey, "Unterminated260"}, def},
        {"number instead of a string", {def, RootCurrentUser, kKey, "Number"}, def},
        {"quoted file name, #parent#", {"#parent#", RootCurrentUser, kKey, "Tool"}, "C:\\Apps"},
        {"#PARENT# in capitals", {"#PARENT#", RootCurrentUser, kKey, "Tool"}, "C:\\Apps"},
        {"quoted file name", {def, RootCurrentUser, kKey, "Tool"}, "C:\\Apps\\Tool"},
        {"quoted folder with text after the quote",
         {def, RootCurrentUser, kKey, "QuotedFolder"},
         "C:\\TovraTests\\AppA"},
        {"quote without its end", {def, RootCurrentUser, kKey, "OpenQuote"}, def},
        {"folder that does not exist", {def, RootCurrentUser, kKey, "Nowhere"}, def},
        {"file in a folder that does not exist", {def, RootCurrentUser, kKey, "NowhereFile"}, def},
        {"missing file in an existing folder",
         {def, RootCurrentUser, kKey, "MissingFile"},
         "C:\\TovraTests\\AppA"},
        // The drive root is no component: its letter stays as written.
        {"stored case restored", {def, RootCurrentUser, kKey, "LowerCase"}, "c:\\Some Long Folder"},
        {"trailing backslash dropped", {def, RootCurrentUser, kKey, "TrailingSlash"}, "c:\\Some Long Folder"},
        {"capitals restored", {def, RootCurrentUser, kKey, "UpperCase"}, "C:\\TovraTests\\AppA"},
        {"#parent# with nothing found keeps the start",
         {"#parent#", RootCurrentUser, kKey, "Nowhere"},
         "C:\\Start"},
        {"no default folder keeps the start", {nullptr, RootCurrentUser, kKey, "Nowhere"}, "C:\\Start"},
        {"no memory at all", {def, RootCurrentUser, nullptr, nullptr}, def},
    };
    // SCOPED_TRACE adds the case name to any failure inside this iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LookUp(c.memory), c.expected);
    }
}

// DottedPath(259) holds 120 "\." pairs plus a final backslash, so the rebuilt result may differ
// from it; only its prefix is checked.
TEST_F(PreviousFolder, ValueOf259CharactersIsTakenWhole) {
    // It fits, passes the directory test and is then rebuilt component by component.
    std::string found = LookUp({"C:\\Default", RootCurrentUser, kKey, "Fits259"});
    EXPECT_NE(found, "C:\\Default");
    // rfind starting at position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(found.rfind("C:\\TovraTests\\AppA", 0), 0u) << found;
}

TEST_F(PreviousFolder, IniMemory) {
    const char* def = "C:\\Default";
    struct Case {
        const char* name;
        Memory memory;
        const char* expected;
    };
    // Root 0 with a null key means no registry memory; with the INI key missing the default folder
    // gets its case restored, while INI memory that has no key leaves the default exactly as
    // written.
    const Case cases[] = {
        {"INI value", {def, 0, nullptr, nullptr, kIni, "Setup", "Dir"}, "C:\\TovraTests\\AppA"},
        {"INI value, case restored",
         {def, 0, nullptr, nullptr, kIni, "Setup", "Lower"},
         "c:\\TovraTests\\AppB"},
        {"registry first", {def, RootCurrentUser, kKey, "InLm", kIni, "Setup", "Dir"}, "C:\\Apps"},
        {"INI when the registry has nothing",
         {def, RootCurrentUser, kKey, "Gone", kIni, "Setup", "Dir"},
         "C:\\TovraTests\\AppA"},
        {"missing INI key: the default folder is tested instead",
         {"c:\\tovratests\\appb", 0, nullptr, nullptr, kIni, "Setup", "NoKey"},
         "c:\\TovraTests\\AppB"},
        {"missing INI file", {def, 0, nullptr, nullptr, "C:\\TovraTests\\none.ini", "Setup", "Dir"}, def},
        {"INI memory without its key is not used",
         {"c:\\tovratests\\appb", 0, nullptr, nullptr, kIni, "Setup", nullptr},
         "c:\\tovratests\\appb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LookUp(c.memory), c.expected);
    }
}

TEST_F(PreviousFolder, ShortNameBecomesTheLongName) {
    char shortName[MAX_PATH];
    // Converts the existing folder to its short form, which is then stored as a registry value.
    ASSERT_NE(GetShortPathNameA("C:\\Some Long Folder", shortName, MAX_PATH), 0u);
    // If Wine returned the long name unchanged, the test would prove nothing, so it stops here.
    ASSERT_STRNE(shortName, "C:\\Some Long Folder");
    SetValue(HKEY_CURRENT_USER, kKey, "Short", shortName);
    EXPECT_EQ(LookUp({"C:\\Default", RootCurrentUser, kKey, "Short"}), "C:\\Some Long Folder");
}

// A component that is missing or holds a wildcard leaves the whole path unchanged; the drive
// letter keeps its case, and a trailing backslash is dropped only when the path is rewritten.
TEST(FixUpLongPathName, ComponentsTakeTheirStoredNames) {
    // Created here too, so this plain TEST does not rely on the PreviousFolder suite's setup
    // having run first.
    CreateDirectoryA("C:\\Some Long Folder", nullptr);
    CreateDirectoryA("C:\\Some Long Folder\\Inner Part", nullptr);
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"c:\\some long folder\\inner part", "c:\\Some Long Folder\\Inner Part"},
        {"c:\\some long folder\\inner part\\", "c:\\Some Long Folder\\Inner Part"},
        {"C:\\SOME LONG FOLDER\\INNER PART", "C:\\Some Long Folder\\Inner Part"},
        {"c:\\some long folder\\missing", "c:\\some long folder\\missing"},  // unchanged
        {"c:\\some long folder\\inner*", "c:\\some long folder\\inner*"},    // no wildcards
        {"C:\\", "C:\\"},
        {"relative\\path", "relative\\path"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char path[kPathSize];
        // FixUpLongPathName rewrites the buffer in place, so each case works on its own copy.
        lstrcpynA(path, c.path, kPathSize);
        FixUpLongPathName(path);
        EXPECT_STREQ(path, c.expected) << c.path;
    }
}

// Through the loader: every pack's lookup starts from the folder of the pack before it.
TEST(PreviousFolderAtLoad, SecondPackInheritsTheFirstPacksFolder) {
    // Written again for the same reason: this plain TEST may run before the fixture's
    // SetUpTestSuite.
    SetValue(HKEY_CURRENT_USER, kKey, "InCu", "C:\\TovraTests\\AppA");
    ContainerWriter w;
    const Bytes noFiles(4, 0);  // an empty file table
    // The first pack finds AppA in HKCU; the second has neither memory nor default, so it keeps
    // the folder it started from; the third has no memory but takes its default C:\Third.
    w.Block(BlockLanguagePack, PackWith({"C:\\Default", RootCurrentUser, kKey, "InCu"}))
        .Block(BlockFileTable, noFiles)
        .Block(BlockLanguagePack, PackWith({nullptr, 0, nullptr, nullptr}))
        .Block(BlockFileTable, noFiles)
        .Block(BlockLanguagePack, PackWith({"C:\\Third", 0, nullptr, nullptr}))
        .Block(BlockFileTable, noFiles)
        .Area(1);
    std::string path = ScratchPath("folders.exe");
    ASSERT_TRUE(WriteBytes(path, w.bytes));
    // OpenInstallData is given no path, and the test points ::Run.sourcePath at the written
    // container before calling it.
    lstrcpynA(::Run.sourcePath, path.c_str(), kPathSize);
    ::Run.currentLanguage = -1;
    ::Run.currentFolder[0] = 0;
    ::Run.restartLanguage = 0;
    ASSERT_EQ(OpenInstallData(), 1);
    EXPECT_STREQ(Data.slots[0].installFolder, "C:\\TovraTests\\AppA");
    EXPECT_STREQ(Data.slots[1].installFolder, "C:\\TovraTests\\AppA");
    EXPECT_STREQ(Data.slots[2].installFolder, "C:\\Third");
    EXPECT_STREQ(::Run.currentFolder, "C:\\TovraTests\\AppA");  // language 0 is current

    // Switching languages keeps what the user chose for each.
    lstrcpynA(::Run.currentFolder, "D:\\Chosen", kPathSize);
    // Switching away stores D:\Chosen for language 0 and loads language 2's folder; switching back
    // then restores D:\Chosen.
    SelectLanguage(2);
    EXPECT_STREQ(::Run.currentFolder, "C:\\Third");
    SelectLanguage(0);
    EXPECT_STREQ(::Run.currentFolder, "D:\\Chosen");
    // currentLanguage is reset so later tests start with no language selected.
    CloseInstallData();
    ::Run.currentLanguage = -1;
}

}  // namespace
