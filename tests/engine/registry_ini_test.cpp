// INI and registry lists applied to Wine's real INI files and registry: values written,
// replaced, kept and deleted, on the NT family and on Windows 98 (a child process of this
// program that Wine runs as 98).
#include "integration/registry_ini.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "container/block_loader.h"
#include "startup/install_data_start.h"
#include "base/run_state.h"
#include "tests/engine/list_fixture.h"
#include "tests/engine/test_support.h"

namespace {

// Every test writes beneath this path in HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or
// HKEY_USERS\.DEFAULT, and Clean removes it from each of them before and after every test.
const char kTestKey[] = "Software\\TovraListTest";

// Deletes a key with everything below it (the test's own cleanup, independent of DeleteKeyTree).
void RemoveKey(HKEY root, const std::string& path) {
    HKEY key;
    // When the key cannot be opened the helper does nothing, so cleaning a tree that is already
    // gone is harmless.
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    char name[256];
    while (RegEnumKeyA(key, 0, name, sizeof name) == ERROR_SUCCESS) RemoveKey(key, name);
    // Enumeration always asks for index 0 because each removal shifts the remaining sub-keys down.
    // The handle is closed before RegDeleteKeyA removes the key from its parent, which by then has
    // no sub-keys left.
    RegCloseKey(key);
    RegDeleteKeyA(root, path.c_str());
}

bool KeyExists(HKEY root, const std::string& path) {
    HKEY key;
    // Opening with KEY_READ is the whole check, so a key that exists but cannot be read also
    // counts as absent.
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// A value as "type:data" ("sz:text", "dword:12"), or "missing".
std::string Value(HKEY root, const std::string& path, const std::string& name) {
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "missing";
    char data[512] = {};
    // One byte less than the zeroed buffer is offered, so the last byte stays a terminator even
    // when a string fills the rest.
    DWORD size = sizeof data - 1, type = 0;
    LONG status = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return "missing";
    // The DWORD is printed unsigned, so a list number of -7 shows as 4294967289 (2^32 - 7).
    if (type == REG_DWORD) return "dword:" + std::to_string(*reinterpret_cast<uint32_t*>(data));
    // A string whose stored size disagrees with its text is shown with that size, so a wrong
    // stored length fails a test as surely as wrong text; "abc" stored with size 3 gives "sz (size
    // 3):abc".
    if (type == REG_SZ) {
        // The stored size counts the terminating NUL.
        if (size != strlen(data) + 1) return "sz (size " + std::to_string(size) + "):" + data;
        return std::string("sz:") + data;
    }
    // Any other type gives only its number; a REG_BINARY value gives "type 3".
    return "type " + std::to_string(type);
}

// The data is written with its terminating NUL counted, the size Value expects for a plain "sz:"
// result. A failed ASSERT here returns only from this helper, and the test goes on.
void SetString(HKEY root, const std::string& path, const std::string& name, const std::string& data) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(root, path.c_str(), &key), ERROR_SUCCESS);
    RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   DWORD(data.size() + 1));
    RegCloseKey(key);
}

void SetDword(HKEY root, const std::string& path, const std::string& name, DWORD data) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(root, path.c_str(), &key), ERROR_SUCCESS);
    RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(key);
}

// Sub("Tree\\A") gives "Software\\TovraListTest\\Tree\\A".
std::string Sub(const std::string& rest) { return std::string(kTestKey) + "\\" + rest; }

// Cleaning in both SetUp and TearDown keeps the keys of a failed or interrupted test from leaking
// into the next one. TearDown also calls CloseInstallData to release what Load loaded.
class ListTest : public testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override {
        Clean();
        CloseInstallData();
    }
    static void Clean() {
        RemoveKey(HKEY_CURRENT_USER, kTestKey);
        RemoveKey(HKEY_LOCAL_MACHINE, kTestKey);
        RemoveKey(HKEY_USERS, std::string(".DEFAULT\\") + kTestKey);
        // The HKEY_CLASSES_ROOT key is a top-level key of its own, not a child of kTestKey, so it
        // is removed separately.
        RemoveKey(HKEY_CLASSES_ROOT, "TovraListTest.Document");
    }
    // Loads one language with `blocks` and makes `folder` its install folder (no backslash at the
    // end, as while the lists are applied).
    static void Load(const std::vector<std::pair<uint16_t, Bytes>>& blocks,
                     const std::string& folder = "C:\\Apps\\Tool") {
        // The blocks must load as exactly one language before the folder is set.
        ASSERT_EQ(LoadOneLanguage(blocks), 1);
        // #InstallDir# expands from this folder: with the default, "#InstallDir#\\bin" becomes
        // "C:\\Apps\\Tool\\bin".
        lstrcpyA(::Run.currentFolder, folder.c_str());
    }
    static void ApplyRegistry(const ListWriter& list) {
        Load({{BlockRegistryEntryList, list.Stored()}});
        // ApplyRegistryList takes no arguments, so it works from the block that Load has just put
        // in place.
        ApplyRegistryList();
    }
};

// --- registry ---------------------------------------------------------------------------------

TEST_F(ListTest, StringsAndNumbersUnderEveryRoot) {
    // The first Registry argument picks the root, and the cases below expect 0 in
    // HKEY_CLASSES_ROOT, 1 and 9 in HKEY_CURRENT_USER, 2 and 4 in HKEY_LOCAL_MACHINE, and 3 in
    // HKEY_USERS. The second argument holds the flags.
    ListWriter list(0x41);
    list.Registry(2, 0, kTestKey, "Machine", "in HKLM")
        .Registry(1, 0, kTestKey, "User", "in HKCU")
        .Registry(4, 0, kTestKey, "Root4", "HKLM too")  // no HKCU fallback here
        .Registry(9, 0, kTestKey, "Root9", "HKCU for any other root")
        .Registry(3, 0, std::string(".DEFAULT\\") + kTestKey, "Users", "in HKU")
        .Registry(0, 0, "TovraListTest.Document", "", "in HKCR")
        .Registry(1, 0, Sub("Deeper\\Still"), "", "default value of a new key")
        .Registry(1, 0, kTestKey, "Expanded", "#InstallDir#\\bin;#unknown#x")
        .Registry(1, 0, kTestKey, "Empty", "")
        .Registry(1, RegistryNumber, kTestKey, "Twelve", "12abc")
        .Registry(1, RegistryNumber, kTestKey, "NoDigits", "")
        .Registry(1, RegistryNumber, kTestKey, "Signed", " \t-7")
        .Registry(1, RegistryNumber, kTestKey, "Plus", "+42x")
        .Registry(1, RegistryNumber, kTestKey, "Letters", "abc")
        .Registry(1, RegistryNumber, kTestKey, "AllBits", "-1");
    ApplyRegistry(list);

    struct Case {
        HKEY root;
        std::string path, name, value;
    };
    // The number records show how text becomes a DWORD. Leading blanks and tabs are skipped and a
    // sign is read: " \t-7" gives -7 and "+42x" gives 42. Digits stop at the first non-digit, so
    // "12abc" gives 12, and no digits at all gives 0. An unknown #name# expands to nothing, which
    // is why "#unknown#x" leaves only "x".
    const Case cases[] = {
        {HKEY_LOCAL_MACHINE, kTestKey, "Machine", "sz:in HKLM"},
        {HKEY_CURRENT_USER, kTestKey, "User", "sz:in HKCU"},
        {HKEY_LOCAL_MACHINE, kTestKey, "Root4", "sz:HKLM too"},
        {HKEY_CURRENT_USER, kTestKey, "Root4", "missing"},
        {HKEY_CURRENT_USER, kTestKey, "Root9", "sz:HKCU for any other root"},
        {HKEY_LOCAL_MACHINE, kTestKey, "Root9", "missing"},
        {HKEY_USERS, std::string(".DEFAULT\\") + kTestKey, "Users", "sz:in HKU"},
        {HKEY_CLASSES_ROOT, "TovraListTest.Document", "", "sz:in HKCR"},
        {HKEY_CURRENT_USER, Sub("Deeper\\Still"), "", "sz:default value of a new key"},
        {HKEY_CURRENT_USER, kTestKey, "Expanded", "sz:C:\\Apps\\Tool\\bin;x"},
        {HKEY_CURRENT_USER, kTestKey, "Empty", "sz:"},
        {HKEY_CURRENT_USER, kTestKey, "Twelve", "dword:12"},
        {HKEY_CURRENT_USER, kTestKey, "NoDigits", "dword:0"},
        {HKEY_CURRENT_USER, kTestKey, "Signed", "dword:4294967289"},
        {HKEY_CURRENT_USER, kTestKey, "Plus", "dword:42"},
        {HKEY_CURRENT_USER, kTestKey, "Letters", "dword:0"},
        {HKEY_CURRENT_USER, kTestKey, "AllBits", "dword:4294967295"},
    };
    // The path and name are streamed so a failure says which case it was.
    for (const Case& c : cases) EXPECT_EQ(Value(c.root, c.path, c.name), c.value) << c.path << " " << c.name;
}

TEST_F(ListTest, OnlyIfAbsentKeepsWhatHasData) {
    SetString(HKEY_CURRENT_USER, kTestKey, "Short", "old");
    SetString(HKEY_CURRENT_USER, kTestKey, "Long", "an existing value of more than twenty characters");
    SetString(HKEY_CURRENT_USER, kTestKey, "EmptyString", "");
    SetDword(HKEY_CURRENT_USER, kTestKey, "Zero", 0);
    SetDword(HKEY_CURRENT_USER, kTestKey, "Five", 5);
    SetDword(HKEY_CURRENT_USER, kTestKey, "Big", 0x100);  // only its second byte is set
    ListWriter list(0x41);
    // The flags combine by bitwise or; with RegistryNumber included, the keep-if-present check is
    // made on a DWORD.
    const uint8_t keep = RegistryOnlyIfAbsent, keepNumber = RegistryOnlyIfAbsent | RegistryNumber;
    list.Registry(1, keep, kTestKey, "Short", "new")
        .Registry(1, keep, kTestKey, "Long", "new")
        .Registry(1, keep, kTestKey, "EmptyString", "written")
        .Registry(1, keep, kTestKey, "Missing", "written")
        .Registry(1, keep, Sub("NewKey"), "Missing", "written")
        .Registry(1, keepNumber, kTestKey, "Zero", "7")
        .Registry(1, keepNumber, kTestKey, "Five", "7")
        .Registry(1, keepNumber, kTestKey, "Big", "7")
        .Registry(1, keepNumber, kTestKey, "MissingNumber", "7")
        .Registry(1, 0, kTestKey, "Unconditional", "first")
        .Registry(1, 0, kTestKey, "Unconditional", "second");
    ApplyRegistry(list);
    // An empty string and a DWORD of 0 count as absent and are overwritten, while any value
    // holding data, short or long, stays.
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kTestKey, "Short"), "sz:old");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kTestKey, "Long"),
              "sz:an existing value of more than twenty characters");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kTestKey, "EmptyString"), "sz:written");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kTestKey, "Missing"), "sz:written");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, Sub("NewKey"), "Missing"), "sz:written");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kTestKey, "Zero"), "dword:7");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kTestKey, "Five"), "dword:5");
    // 0x100 is kept although its first byte is zero, so the whole value is checked and not only
    // its first byte.
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kTestKey, "Big"), "dword:256");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kTestKey, "MissingNumber"), "dword:7");
    // Without the flag every record writes, so of two records for the same name the later one
    // wins.
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kTestKey, "Unconditional"), "sz:second");
}

// A tree of three levels with values, under `root`; `branching` gives its top two sub-keys.
void MakeTree(HKEY root, bool branching) {
    SetString(root, Sub("Tree"), "Top", "1");
    SetString(root, Sub("Tree\\A"), "", "a");
    SetString(root, Sub("Tree\\A\\B"), "Deep", "b");
    // Without branching, Tree holds the single chain A\B, the shape the Windows 98 test needs.
    if (branching) SetString(root, Sub("Tree\\C"), "", "c");
    // Leaf has a value but no sub-keys; Kept and Values are keys that must survive while some of
    // their values go.
    SetString(root, Sub("Leaf"), "Value", "no sub-keys");
    SetString(root, Sub("Kept"), "Value", "kept");
    SetString(root, Sub("Values"), "Gone", "x");
    SetString(root, Sub("Values"), "Stays", "y");
}

// The deletions of a list, whichever system family runs it.
ListWriter Deletions() {
    ListWriter list(0x41);
    // With RegistryDelete an empty value name removes the whole key tree and a non-empty one
    // removes only that value. The records for a missing key or value must not stop the records
    // after them.
    list.Registry(1, RegistryDelete, Sub("Tree"), "", "")
        .Registry(1, RegistryDelete, Sub("Leaf"), "", "")
        .Registry(1, RegistryDelete, Sub("Values"), "Gone", "")
        .Registry(1, RegistryDelete, Sub("Values"), "NoSuchValue", "")
        .Registry(1, RegistryDelete, Sub("NoSuchKey"), "", "")
        .Registry(1, RegistryDelete, Sub("NoSuchKey"), "Value", "")
        // An empty key path with no value name would name the root key: nothing is deleted.
        .Registry(1, RegistryDelete, "", "", "")
        .Registry(1, RegistryDelete | RegistryOnlyIfAbsent | RegistryNumber, Sub("Kept"), "Value", "1");
    return list;
}

// What the deletions leave, checked in this process.
void ExpectDeletions(HKEY root) {
    // Only what this process can read is checked, so the Windows 98 test can call this after its
    // child process has applied the list.
    EXPECT_FALSE(KeyExists(root, Sub("Tree")));
    EXPECT_FALSE(KeyExists(root, Sub("Leaf")));
    EXPECT_EQ(Value(root, Sub("Values"), "Gone"), "missing");
    EXPECT_EQ(Value(root, Sub("Values"), "Stays"), "sz:y");
    EXPECT_EQ(Value(root, Sub("Kept"), "Value"), "missing") << "with Delete the other flags do nothing";
    EXPECT_TRUE(KeyExists(root, Sub("Kept")));
    // The check needs Software\Wine under root; RunWin98Child creates it under HKEY_CURRENT_USER,
    // and it stands as a witness that the empty-path record removed nothing at the root.
    EXPECT_TRUE(KeyExists(root, "Software\\Wine")) << "the root key's contents are still there";
}

TEST_F(ListTest, DeletesValuesAndWholeKeyTreesOnNT) {
    // The test stops unless the run state reports the NT family; the 98 path is covered by the
    // child process further down.
    ASSERT_TRUE(::Run.isNT);
    MakeTree(HKEY_CURRENT_USER, true);
    ApplyRegistry(Deletions());
    ExpectDeletions(HKEY_CURRENT_USER);
}

TEST_F(ListTest, DeleteKeyTree) {
    MakeTree(HKEY_LOCAL_MACHINE, true);
    // An empty or null path is refused with ERROR_BADKEY instead of touching the root key, and a
    // missing key reports ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(DeleteKeyTree(HKEY_LOCAL_MACHINE, ""), ERROR_BADKEY);
    EXPECT_EQ(DeleteKeyTree(HKEY_LOCAL_MACHINE, nullptr), ERROR_BADKEY);
    EXPECT_EQ(DeleteKeyTree(HKEY_LOCAL_MACHINE, Sub("NoSuchKey").c_str()), ERROR_FILE_NOT_FOUND);
    // Deleting Tree\A takes its sub-key B with it, while its sibling C and its value are left in
    // place.
    EXPECT_EQ(DeleteKeyTree(HKEY_LOCAL_MACHINE, Sub("Tree\\A").c_str()), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, Sub("Tree\\A")));
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, Sub("Tree\\C"), ""), "sz:c");
    EXPECT_EQ(DeleteKeyTree(HKEY_LOCAL_MACHINE, Sub("Tree").c_str()), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, Sub("Tree")));
    // Kept is a sibling of Tree under the test key and survives the deletion of the whole Tree.
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, Sub("Kept")));
}

// --- Windows 98 ---------------------------------------------------------------------------------

const char kWin98Child[] = "TOVRA_LISTS_WIN98_CHILD";

// With a null buffer GetEnvironmentVariableA returns the size it would need, which is non-zero
// whenever the variable is set at all.
bool InWin98Child() { return GetEnvironmentVariableA(kWin98Child, nullptr, 0) > 0; }

// Runs the Win98Child tests of this program in a process that Wine starts as Windows 98; its
// exit code (0 when they pass).
DWORD RunWin98Child() {
    HKEY wine;
    // Wine reads the Windows version to report from the Version value under
    // HKEY_CURRENT_USER\Software\Wine, so the child process started below runs as 98.
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Wine", &wine), ERROR_SUCCESS);
    // The 6 bytes are "win98" with its terminating NUL.
    RegSetValueExA(wine, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("win98"), 6);
    // The variable is set in this process before CreateProcessA, and the child inherits it because
    // no environment is passed. The variable makes the child run its Win98Child tests and skip the
    // parent's.
    SetEnvironmentVariableA(kWin98Child, "1");
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // The filter limits the child to the Win98Child tests.
    std::string commandLine = std::string("\"") + self + "\" --gtest_filter=Win98Child.*";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // its report goes where ours goes
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process;
    // When CreateProcessA fails, 255 stays as the result, so the caller sees a failure.
    DWORD exitCode = 255;
    // Buffered output of this process is flushed first, so it comes before the child's on the
    // shared handles.
    fflush(stdout);
    // Handle inheritance must be TRUE for the standard handles to reach the child. The command
    // line is passed as a writable buffer because CreateProcessA may modify it.
    if (CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process)) {
        // The wait gives up after 120000 ms, and the child is then ended with exit code 254 so the
        // test fails rather than hangs.
        if (WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, 254);
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    // The variable and the Version value are removed afterwards, so later tests and processes run
    // as the NT family again.
    SetEnvironmentVariableA(kWin98Child, nullptr);
    RegDeleteValueA(wine, "Version");
    RegCloseKey(wine);
    return exitCode;
}

TEST_F(ListTest, DeletesValuesAndWholeKeyTreesOnWindows98) {
    // Inside the child this test is skipped; otherwise the child would start another child.
    if (InWin98Child()) GTEST_SKIP();
    // On 98 a key goes with RegDeleteKeyA alone, which there removes the sub-keys too. Wine (8)
    // does so in its 98 mode, but follows only the first sub-key of each key reliably (it keeps
    // the first name's length as the buffer size for the next), so the tree here has one chain.
    MakeTree(HKEY_CURRENT_USER, false);
    // 98's RegDeleteKeyA with an empty path would take the root key's first sub-key with it.
    char first[256] = {};
    // The name of the root's first sub-key is taken before the child runs, so the check afterwards
    // can show that the empty-path record left it alone.
    ASSERT_EQ(RegEnumKeyA(HKEY_CURRENT_USER, 0, first, sizeof first), ERROR_SUCCESS);
    // An exit code of 0 means every Win98Child test passed in the child.
    EXPECT_EQ(RunWin98Child(), 0u);
    ExpectDeletions(HKEY_CURRENT_USER);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, first)) << first;
    // The child writes this value after the deletions, so seeing it here proves the list ran to
    // its end under 98.
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kTestKey, "Written on 98"), "dword:98");
}

// Run only in the child started above.
TEST(Win98Child, AppliesTheDeletions) {
    // In the parent process this test only skips; the parent's 98 test starts it in a child.
    if (!InWin98Child()) GTEST_SKIP();
    ASSERT_FALSE(::Run.isNT) << "Wine did not start this process as Windows 98";
    ListWriter list = Deletions();
    // A record is appended after the deletions, so the parent can tell that the list went past
    // them.
    list.Registry(1, RegistryNumber, kTestKey, "Written on 98", "98");
    ASSERT_EQ(LoadOneLanguage({{BlockRegistryEntryList, list.Stored()}}), 1);
    ApplyRegistryList();
    // CloseInstallData is called here because this plain TEST has no fixture TearDown to do it.
    CloseInstallData();
}

// --- INI files ----------------------------------------------------------------------------------

std::string ReadText(const std::string& path) {
    // "<missing>" tells an absent file apart from an empty one.
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return "<missing>";
    Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The value of a key as the system reads it, or "<none>".
std::string IniValue(const std::string& file, const char* section, const char* key) {
    char value[256];
    GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, file.c_str());
    return value;
}

TEST_F(ListTest, IniEntriesAddedReplacedAndKept) {
    std::string folder = ScratchPath("ini-app");
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "\\conf").c_str(), nullptr);
    std::string ini = folder + "\\app.ini";
    std::string byName = folder + "\\conf\\named.ini";
    DeleteFileA(ini.c_str());
    DeleteFileA(byName.c_str());
    // The file starts with Old, an empty Empty, Kept and Long in [Main], and no [Other] section.
    ASSERT_TRUE(WriteBytes(ini, Text("[Main]\r\nOld=before\r\nEmpty=\r\nKept=present\r\nLong=a value of more "
                                     "than twenty characters\r\n")));

    ListWriter list(0x40);
    // "#InstallDir#\\app.ini" expands against the folder given to Load, so it names the file
    // created above.
    list.Ini(0, "#InstallDir#\\app.ini", "Main", "Old", "after")
        .Ini(0, "#InstallDir#\\app.ini", "Main", "New", "#InstallDir#\\data")
        .Ini(IniOnlyIfAbsent, "#InstallDir#\\app.ini", "Main", "Empty", "filled")
        .Ini(IniOnlyIfAbsent, "#InstallDir#\\app.ini", "Main", "Kept", "replaced")
        .Ini(IniOnlyIfAbsent, "#InstallDir#\\app.ini", "Main", "Long", "replaced")
        .Ini(IniOnlyIfAbsent, "#InstallDir#\\app.ini", "Other", "Absent", "added")
        .Ini(0, "#InstallDir#\\app.ini", "Main", "Blank", "")
        // By the name of a file-table entry (ignoring case): that entry's destination.
        .Ini(0, "CONF\\Named.ini", "S", "K", "by name");
    // The file table has one entry, "conf\\named.ini", so the list's "CONF\\Named.ini" resolves to
    // that entry's destination in the install folder.
    Load({{BlockFileTable, FileTableOf({"conf\\named.ini"})}, {BlockIniEntryList, list.Stored()}}, folder);
    ApplyIniList();

    EXPECT_EQ(IniValue(ini, "Main", "Old"), "after");
    EXPECT_EQ(IniValue(ini, "Main", "New"), folder + "\\data");
    // As in the registry, IniOnlyIfAbsent writes over an empty value or a missing key and leaves
    // any value that has text.
    EXPECT_EQ(IniValue(ini, "Main", "Empty"), "filled");
    EXPECT_EQ(IniValue(ini, "Main", "Kept"), "present");
    EXPECT_EQ(IniValue(ini, "Main", "Long"), "a value of more than twenty characters");
    EXPECT_EQ(IniValue(ini, "Other", "Absent"), "added");
    EXPECT_EQ(IniValue(ini, "Main", "Blank"), "");
    EXPECT_EQ(IniValue(byName, "S", "K"), "by name");
    // Written through to the file, not only into the system's cache.
    std::string text = ReadText(ini);
    EXPECT_NE(text.find("Old=after"), std::string::npos) << text;
    EXPECT_NE(text.find("[Other]"), std::string::npos) << text;
}

TEST_F(ListTest, NoListOrAnEmptyOneWritesNothing) {
    std::string ini = ScratchPath("nothing.ini");
    DeleteFileA(ini.c_str());
    // Both lists are present but hold no records.
    Load({{BlockIniEntryList, ListWriter(0x40).Stored()},
          {BlockRegistryEntryList, ListWriter(0x41).Stored()}});
    ApplyIniList();
    ApplyRegistryList();
    // Load with no blocks gives a language with neither list, and applying the lists must still
    // write nothing.
    Load({});
    ApplyIniList();
    ApplyRegistryList();
    EXPECT_EQ(ReadText(ini), "<missing>");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kTestKey));
}

TEST_F(ListTest, FailedRecordsAreSkipped) {
    std::string ini = ScratchPath("after-failure.ini");
    DeleteFileA(ini.c_str());
    ListWriter inis(0x40), registry(0x41);
    // The first record names a path on a drive that is not expected to exist, so its write fails
    // before the second record runs.
    inis.Ini(0, "Q:\\no\\such\\drive\\x.ini", "S", "K", "v").Ini(0, ini, "S", "K", "written");
    // Deleting a value under a missing key fails in the same way before the value record that
    // follows it.
    registry.Registry(1, RegistryDelete, Sub("NoSuchKey"), "V", "")
        .Registry(1, 0, kTestKey, "After", "written");
    Load({{BlockIniEntryList, inis.Stored()}, {BlockRegistryEntryList, registry.Stored()}});
    ApplyIniList();
    ApplyRegistryList();
    EXPECT_EQ(IniValue(ini, "S", "K"), "written");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kTestKey, "After"), "sz:written");
}

}  // namespace
