// Destinations of file entries by folder kind, against Wine's real folders.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "engine/destinations.h"
#include "engine/file_table.h"
#include "model/macros.h"
#include "base/run_state.h"

namespace {

// One FileEntry record: the fixed fields, then strings 0 .. 8 (and 9 for kind 8).
std::vector<uint8_t> Entry(uint32_t folderKind, const char* path, uint32_t flags = 0,
                           const char* folder = "") {
    FileEntryHeader h = {};
    h.folderKind = folderKind;
    h.flags = flags;
    std::vector<uint8_t> record(sizeof h);
    // String 0 is the path and strings 1 to 8 are empty, so "a\\t.tmp" gives 7 characters plus 9
    // NULs, 16 bytes after the header.
    std::string strings = std::string(path) + '\0' + std::string(8, '\0');
    if (folderKind == FolderFromString9) strings += std::string(folder) + '\0';
    record.insert(record.end(), strings.begin(), strings.end());
    // The record size covers the header and every string, so it is known only after the strings
    // are appended; the header is then copied over the zeroed placeholder at the front of the
    // record.
    h.recordSize = uint32_t(record.size());
    memcpy(record.data(), &h, sizeof h);
    return record;
}

std::string Folder(int csidl) {
    char buffer[MAX_PATH] = {};
    EXPECT_TRUE(GetShellFolder(buffer, csidl)) << csidl;
    std::string folder = buffer;
    // The size test keeps a drive root such as "C:\" whole, so the expectations can append
    // "\\name" to every other folder.
    if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();  // Wine may end some with one
    return folder;
}

std::string Windows() {
    char buffer[MAX_PATH];
    GetWindowsDirectoryA(buffer, MAX_PATH);
    return buffer;
}

std::string System() {
    char buffer[MAX_PATH];
    GetSystemDirectoryA(buffer, MAX_PATH);
    return buffer;
}

std::string Temp() {
    char buffer[MAX_PATH];
    GetTempPathA(MAX_PATH, buffer);
    std::string t = buffer;
    // GetTempPathA returns the folder with a trailing backslash, which is cut so it joins like the
    // other folders.
    if (t.back() == '\\') t.pop_back();
    return t;
}

class Destinations : public testing::Test {
protected:
    void SetUp() override {
        // The trailing backslash matters because the relative kinds expect the path appended
        // directly to this folder.
        lstrcpyA(::Run.currentFolder, "C:\\Apps\\Tool\\");
        // sourcePath is shared global state, so it is saved here and restored in TearDown for
        // later tests.
        lstrcpyA(saved_, ::Run.sourcePath);
        lstrcpyA(::Run.sourcePath, "E:\\setup\\setup.exe");
    }
    void TearDown() override {
        ::Run.currentFolder[0] = 0;
        lstrcpyA(::Run.sourcePath, saved_);
    }
    // ResolveDestination writes the path into the global Run.TargetPath and returns the in-use
    // flag, which is passed out through inUse.
    static std::string Resolve(const std::vector<uint8_t>& entry, int* inUse = nullptr) {
        int result = ResolveDestination(entry.data());
        if (inUse) *inUse = result;
        return ::Run.TargetPath;
    }
    char saved_[kPathSize];
};

TEST_F(Destinations, EveryFolderKind) {
    struct Case {
        uint32_t kind;
        const char* path;
        std::string expected;
    };
    const Case cases[] = {
        {FolderInstallRelative, "sub\\file.dll", "C:\\Apps\\Tool\\sub\\file.dll"},
        {FolderWindows, "sub\\file.dll", Windows() + "\\file.dll"},  // only the name counts
        {FolderSharedSystem, "sub\\shared.dll", System() + "\\shared.dll"},
        {FolderFonts, "x\\font.ttf", Folder(CSIDL_FONTS) + "\\font.ttf"},
        {FolderInstall, "sub\\file.dll", "C:\\Apps\\Tool\\file.dll"},
        {FolderDesktop, "a\\link.txt", Folder(CSIDL_DESKTOPDIRECTORY) + "\\link.txt"},
        {FolderCommonDesktop, "a\\link.txt", Folder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\link.txt"},
        {FolderTemp, "a\\t.tmp", Temp() + "\\t.tmp"},
        {FolderDocumentsRelative, "Tool\\doc.txt", Folder(CSIDL_PERSONAL) + "\\Tool\\doc.txt"},
        {FolderAppDataRelative, "Tool\\cfg.ini", Folder(CSIDL_APPDATA) + "\\Tool\\cfg.ini"},
        {99, "sub\\other.dat", "C:\\Apps\\Tool\\other.dat"},  // unknown kinds: install folder + name
    };
    // No case's target is held open, so every kind must report 0 as its in-use result.
    for (const Case& c : cases) {
        int inUse = -1;
        EXPECT_EQ(Resolve(Entry(c.kind, c.path), &inUse), c.expected) << "kind " << c.kind;
        EXPECT_EQ(inUse, 0) << "kind " << c.kind;
    }
}

TEST_F(Destinations, CustomFolderAndSourceReference) {
    // The macro in string 9 stands for the install folder, and only the file name from string 0 is
    // added.
    EXPECT_EQ(Resolve(Entry(FolderFromString9, "x\\plug.dll", 0, "#InstallDir#\\plugins")),
              "C:\\Apps\\Tool\\plugins\\plug.dll");
    // A file beside the setup program: the setup's folder and the whole string 0, whatever the kind.
    EXPECT_EQ(Resolve(Entry(FolderWindows, "extras\\manual.pdf", FileSourceReference)),
              "E:\\setup\\extras\\manual.pdf");
}

TEST_F(Destinations, SharedSystemFileInUse) {
    std::string path = System() + "\\tovra_in_use.dll";
    // Share mode 0 keeps the file exclusively open, so ResolveDestination must report it in use
    // (1) while the handle lives.
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    int inUse = 0;
    EXPECT_EQ(Resolve(Entry(FolderSharedSystem, "tovra_in_use.dll"), &inUse), path);
    EXPECT_EQ(inUse, 1);
    CloseHandle(file);
    // After CloseHandle the same entry resolves again and must report 0, showing the flag follows
    // the open handle.
    Resolve(Entry(FolderSharedSystem, "tovra_in_use.dll"), &inUse);
    EXPECT_EQ(inUse, 0);
    DeleteFileA(path.c_str());
}

}  // namespace
