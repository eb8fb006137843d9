// Path and text macros against Wine's real folders, registry and shell.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "model/macros.h"
#include "base/files.h"
#include "base/run_state.h"
#include "engine/destinations.h"

namespace {

// Only paths longer than three characters lose a trailing backslash, so a drive root such as "C:\"
// keeps its own, the same root rule BackslashHelpers checks for RemoveBackslash.
std::string WithoutBackslash(std::string path) {
    if (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

std::string WindowsFolder() {
    char buffer[MAX_PATH];
    // The expected values are built without a trailing backslash because folder macros expand
    // without one.
    GetWindowsDirectoryA(buffer, MAX_PATH);
    return WithoutBackslash(buffer);
}

// The returned length must equal what was written; that holds only while the expansion fits
// kMacroScratchSize.
std::string Expand(const char* text) {
    char buffer[kMacroScratchSize];
    uint32_t length = ExpandMacros(buffer, text, sizeof buffer);
    EXPECT_EQ(length, strlen(buffer)) << text;
    return buffer;
}

// Points #InstallDir# and #SourceDir# at fixed paths, so expected values need no lookup; the real
// source path is saved and put back in TearDown.
class Macros : public testing::Test {
protected:
    void SetUp() override {
        // The folder ends in a backslash, yet "#InstallDir#\bin" must give exactly one separator,
        // so the expansion drops the folder's own.
        lstrcpyA(::Run.currentFolder, "C:\\Program Files\\App\\");
        lstrcpyA(saved_, ::Run.sourcePath);
        // #SourceDir# takes the folder of this path: "D:\media\setup.exe" gives "D:\media".
        lstrcpyA(::Run.sourcePath, "D:\\media\\setup.exe");
    }
    void TearDown() override {
        ::Run.currentFolder[0] = 0;
        lstrcpyA(::Run.sourcePath, saved_);
    }
    char saved_[kPathSize];
};

TEST_F(Macros, TokensAndTheirFallbacks) {
    char temp[MAX_PATH], system[MAX_PATH], documents[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    GetSystemDirectoryA(system, MAX_PATH);
    ASSERT_TRUE(GetShellFolder(documents, CSIDL_PERSONAL));
    SYSTEMTIME now;
    GetLocalTime(&now);
    char date[16];
    // The value #Date# is expected to print: year × 10000 + month × 100 + day, so month and day
    // each fill two digits.
    wsprintfA(date, "%lu", DWORD(now.wYear) * 10000 + now.wMonth * 100 + now.wDay);

    struct Case {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {"#Windows#\\win.ini", WindowsFolder() + "\\win.ini"},
        {"#windows#\\win.ini", WindowsFolder() + "\\win.ini"},  // tokens ignore case
        {"#System#", WithoutBackslash(system)},
        {"#TempDir#\\x", WithoutBackslash(temp) + "\\x"},  // the backslash of GetTempPath goes
        {"#InstallDir#\\bin", "C:\\Program Files\\App\\bin"},
        {"#SourceDir#\\extra", "D:\\media\\extra"},
        {"#MyDocuments#", WithoutBackslash(documents)},
        {"#Date#", date},
        {"Track#1", "Track#1"},  // a single # stays
        {"50# or 60#", "50"},    // "# or 60#" is an unknown token and vanishes
        {"##", ""},
        {"a#nothing#b", "ab"},
        {"#Program Files#", ""},  // filled in below from the registry
    };
    for (const Case& c : cases) {
        // #Program Files# depends on a registry value and is checked in the next test instead.
        if (std::string(c.text) == "#Program Files#") continue;
        EXPECT_EQ(Expand(c.text), c.expected) << c.text;
    }
}

TEST_F(Macros, ProgramFilesComeFromTheRegistryAndCommonFilesFallsBack) {
    HKEY key;
    // Write access is needed because the test deletes CommonFilesDir and writes it back.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0,
                            KEY_READ | KEY_WRITE, &key),
              ERROR_SUCCESS);
    char programFiles[MAX_PATH] = {}, commonFiles[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    ASSERT_EQ(RegQueryValueExA(key, "ProgramFilesDir", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(programFiles), &size),
              ERROR_SUCCESS);
    size = MAX_PATH;
    // Remembered so that the value is restored only when it existed before.
    bool hadCommon = RegQueryValueExA(key, "CommonFilesDir", nullptr, nullptr,
                                      reinterpret_cast<BYTE*>(commonFiles), &size) == ERROR_SUCCESS;
    EXPECT_EQ(Expand("#Program Files#\\Tool"), WithoutBackslash(programFiles) + "\\Tool");

    // Without CommonFilesDir the program files folder and "Common Files" stand in.
    RegDeleteValueA(key, "CommonFilesDir");
    EXPECT_EQ(Expand("#CommonFiles#"), WithoutBackslash(programFiles) + "\\Common Files");
    // A machine that lacked the value is left without it.
    if (hadCommon)
        RegSetValueExA(key, "CommonFilesDir", 0, REG_SZ, reinterpret_cast<BYTE*>(commonFiles),
                       DWORD(strlen(commonFiles) + 1));
    RegCloseKey(key);
}

TEST_F(Macros, MeasuresTheWholeExpansionAndCutsToCapacity) {
    char small[5];
    // The return counts the whole expansion (10) although only "0123" and its NUL fit in 5 bytes.
    EXPECT_EQ(ExpandMacros(small, "0123456789", sizeof small), 10u);
    EXPECT_STREQ(small, "0123");
    // A null buffer of size 0 only measures: the install folder without its backslash, 20
    // characters.
    EXPECT_EQ(ExpandMacros(nullptr, "#InstallDir#", 0), strlen("C:\\Program Files\\App"));
    // In place, as the previous-folder lookup uses it.
    char inPlace[kPathSize] = "#InstallDir#\\data";
    // Source and destination are the same buffer here.
    ExpandMacros(inPlace, inPlace, kPathSize);
    EXPECT_STREQ(inPlace, "C:\\Program Files\\App\\data");
}

TEST_F(Macros, BackslashHelpers) {
    char a[kPathSize] = "C:\\";
    RemoveBackslash(a);
    EXPECT_STREQ(a, "C:\\");  // a drive root keeps it
    char b[kPathSize] = "C:\\Apps\\";
    RemoveBackslash(b);
    EXPECT_STREQ(b, "C:\\Apps");
    AddBackslash(b);
    // The second call adds nothing: a path already ending in a backslash keeps just one.
    AddBackslash(b);
    EXPECT_STREQ(b, "C:\\Apps\\");
    char empty[kPathSize] = "";
    // An empty path gets no backslash.
    AddBackslash(empty);
    EXPECT_STREQ(empty, "");
}

// Shift-JIS: both characters end in 0x5C, the byte of a backslash.
#define HYO "\x95\x5C"  // U+8868
#define SO "\x83\x5C"   // U+30BD

using DoubleBytePaths = Macros;

TEST_F(DoubleBytePaths, TrailBytesAreNoSeparators) {
    // The expectations below depend on the ANSI code page reading these bytes as double-byte
    // characters.
    if (GetACP() != 932) GTEST_SKIP() << "needs code page 932, this is " << GetACP();
    struct Case {
        const char* path;
        const char* name;  // NamePart
        bool endsWithBackslash;
        const char* removed;  // after RemoveBackslash
        const char* added;    // after AddBackslash
    };
    const Case cases[] = {
        {"C:\\" HYO SO, HYO SO, false, "C:\\" HYO SO, "C:\\" HYO SO "\\"},
        {"C:\\" HYO SO "\\", "", true, "C:\\" HYO SO, "C:\\" HYO SO "\\"},
        {"C:\\" HYO "\\sub" HYO "\\" SO ".dat", SO ".dat", false, "C:\\" HYO "\\sub" HYO "\\" SO ".dat",
         "C:\\" HYO "\\sub" HYO "\\" SO ".dat\\"},
        {HYO, HYO, false, HYO, HYO "\\"},
    };
    for (const Case& c : cases) {
        // NamePart gives the text after the last real separator, and an empty string when the path
        // ends in one.
        EXPECT_STREQ(NamePart(c.path), c.name) << c.path;
        EXPECT_EQ(EndsWithBackslash(c.path), c.endsWithBackslash) << c.path;
        char removed[kPathSize], added[kPathSize];
        lstrcpyA(removed, c.path);
        lstrcpyA(added, c.path);
        RemoveBackslash(removed);
        AddBackslash(added);
        EXPECT_STREQ(removed, c.removed) << c.path;
        EXPECT_STREQ(added, c.added) << c.path;
    }
}

TEST_F(DoubleBytePaths, FolderMacrosKeepTheirLastCharacter) {
    if (GetACP() != 932) GTEST_SKIP() << "needs code page 932, this is " << GetACP();
    // Without a trailing separator the folder's last character must not be removed as if it were
    // one.
    lstrcpyA(::Run.currentFolder, "C:\\" HYO SO);
    EXPECT_EQ(Expand("#InstallDir#\\" SO ".dat"), "C:\\" HYO SO "\\" SO ".dat");
    // With a real trailing backslash exactly that one is dropped, giving the same result as above.
    lstrcpyA(::Run.currentFolder, "C:\\" HYO SO "\\");
    EXPECT_EQ(Expand("#InstallDir#\\" SO ".dat"), "C:\\" HYO SO "\\" SO ".dat");
}

TEST_F(Macros, LockedFiles) {
    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, path);
    lstrcatA(path, "macros_locked.txt");
    // Share mode 0 makes any other open of the file fail while this handle is held.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(IsFileLocked(path));  // held without sharing
    CloseHandle(file);
    EXPECT_FALSE(IsFileLocked(path));
    SetFileAttributesA(path, FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(IsFileLocked(path));  // read-only but free: not locked, attribute kept
    EXPECT_TRUE(GetFileAttributesA(path) & FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path);
    EXPECT_FALSE(IsFileLocked(path));  // missing
}

}  // namespace
