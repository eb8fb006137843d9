// Registration and fonts against Wine's real loader, registry and GDI: what only shows inside the
// process (font resources, the window messages, which paths reach the loader) and what a setup
// cannot be made to do (all RunOnce names taken).
#include "engine/registration.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "engine/font_name.h"
#include "format/install_data.h"
#include "base/run_state.h"
#include "tests/engine/test_support.h"

namespace {

const char kRealFont[] = "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf";
const char kComponents[] = "Software\\Tovra Tests\\Components";
const char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

std::string FullName(const std::string& path) {
    char name[kFontNameSize];
    lstrcpyA(name, "not read");
    ReadFontFullName(path.c_str(), name);
    return name;
}

bool HasValue(HKEY root, const char* key, const std::string& name, std::string* data = nullptr) {
    HKEY handle;
    if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return false;
    char buffer[600] = "";
    DWORD size = sizeof buffer - 1;
    bool found = RegQueryValueExA(handle, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                                  &size) == ERROR_SUCCESS;
    RegCloseKey(handle);
    if (data) *data = buffer;
    return found;
}

// The test DLL of the registration tests, copied beside this program by the build.
std::string ComponentDll() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string self(path, length);
    return self.substr(0, self.rfind('\\') + 1) + "component.dll";
}

int fontChanges = 0;

LRESULT CALLBACK CountFontChanges(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_FONTCHANGE) ++fontChanges;
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(Fonts, FullNamesFromFiles) {
    Bytes font = ReadBytes(kRealFont);
    if (font.empty()) GTEST_SKIP() << kRealFont << " is missing (fonts-dejavu-core)";
    Bytes truncated(font.begin(), font.begin() + 300);
    // The name table's offset (in its table record) pointing past the end of the file.
    Bytes pastEnd = font;
    uint32_t tables = pastEnd[4] << 8 | pastEnd[5];
    for (uint32_t i = 0; i < tables; ++i) {
        uint8_t* record = &pastEnd[12 + 16 * i];
        if (memcmp(record, "name", 4) == 0) record[8] = 0x7F;
    }
    ASSERT_TRUE(WriteBytes(ScratchPath("real.ttf"), font));
    ASSERT_TRUE(WriteBytes(ScratchPath("truncated.ttf"), truncated));
    ASSERT_TRUE(WriteBytes(ScratchPath("past-end.ttf"), pastEnd));
    ASSERT_TRUE(WriteBytes(ScratchPath("empty.ttf"), Bytes()));
    EXPECT_EQ(FullName(ScratchPath("real.ttf")), "DejaVu Sans");
    EXPECT_EQ(FullName(ScratchPath("truncated.ttf")), "");
    EXPECT_EQ(FullName(ScratchPath("past-end.ttf")), "");
    EXPECT_EQ(FullName(ScratchPath("empty.ttf")), "");
    EXPECT_EQ(FullName(ScratchPath("missing.ttf")), "");
}

// Wine already has the system's DejaVu fonts and does not add a second copy of one: the copy
// installed here gets family names of its own ("Tovrad Sans", in every name record).
Bytes RenamedFont() {
    Bytes font = ReadBytes(kRealFont);
    const std::string from[] = {"DejaVu", std::string("\0D\0e\0j\0a\0V\0u", 12)};
    const std::string to[] = {"Tovrad", std::string("\0T\0o\0v\0r\0a\0d", 12)};
    for (int k = 0; k < 2; ++k) {
        for (size_t i = 0; i + from[k].size() <= font.size(); ++i)
            if (memcmp(&font[i], from[k].data(), from[k].size()) == 0)
                memcpy(&font[i], to[k].data(), to[k].size());
    }
    return font;
}

TEST(Fonts, InstallAndUninstallOnBothFamilies) {
    Bytes font = RenamedFont();
    if (font.empty()) GTEST_SKIP() << kRealFont << " is missing (fonts-dejavu-core)";
    std::string path = ScratchPath("abc.ttf");
    ASSERT_TRUE(WriteBytes(path, font));
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CountFontChanges;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "FontChangeCounter";
    RegisterClassA(&wc);
    // A hidden top-level window: the broadcast reaches it all the same.
    HWND window = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    ASSERT_TRUE(window != nullptr);

    struct Case {
        bool isNT;
        const char* key;
    } cases[] = {{true, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"},
                 {false, "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        HKEY key;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, c.key, &key), ERROR_SUCCESS);
        RegCloseKey(key);
        ::Run.isNT = c.isNT;
        fontChanges = 0;
        std::string data;

        InstallFont(path.c_str());
        EXPECT_EQ(fontChanges, 1);
        EXPECT_TRUE(HasValue(HKEY_LOCAL_MACHINE, c.key, "Tovrad Sans (TrueType)", &data));
        EXPECT_EQ(data, "abc.ttf");
        // The resource was added: it can be removed once (and is added back for the next step).
        EXPECT_TRUE(RemoveFontResourceA(path.c_str()));
        EXPECT_GT(AddFontResourceA(path.c_str()), 0);

        UninstallFont(path.c_str());
        EXPECT_EQ(fontChanges, 2);
        EXPECT_FALSE(HasValue(HKEY_LOCAL_MACHINE, c.key, "Tovrad Sans (TrueType)"));
        EXPECT_FALSE(RemoveFontResourceA(path.c_str()));
    }
    ::Run.isNT = true;
    DestroyWindow(window);
}

TEST(Components, OnlyFullPathsReachTheLoader) {
    std::string dll = ScratchPath("bare.dll");
    ASSERT_TRUE(CopyFileA(ComponentDll().c_str(), dll.c_str(), FALSE)) << ComponentDll();
    std::string folder = ScratchFolder();
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    std::string relative = "..\\" + folder.substr(folder.rfind('\\', folder.size() - 2) + 1) + "bare.dll";
    // A bare or relative name would find the DLL in the current folder.
    const char* refused[] = {"bare.dll", relative.c_str(), ""};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        CallRegistrationEntry(name, true);
        EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, kComponents, dll));
    }
    CallRegistrationEntry(dll.c_str(), true);
    EXPECT_TRUE(HasValue(HKEY_CURRENT_USER, kComponents, dll));
    CallRegistrationEntry(dll.c_str(), false);
    EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, kComponents, dll));
    SetCurrentDirectoryA("C:\\");
}

TEST(Components, NothingIsScheduledWhenAllRunOnceNamesAreTaken) {
    std::string dll = ScratchPath("waiting.dll");
    ASSERT_TRUE(CopyFileA(ComponentDll().c_str(), dll.c_str(), FALSE));
    CallRegistrationEntry(dll.c_str(), true);
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kRunOnce, &key), ERROR_SUCCESS);
    for (int i = 0; i < 100; ++i) {
        char name[16];
        wsprintfA(name, "QZLaunch%3.3d", i);
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>("taken"), 6);
    }
    RegCloseKey(key);

    FileEntryHeader entry = {};
    entry.recordSize = sizeof entry;
    entry.kind = PlacementRestartPending;
    entry.flags = FileSelfRegister;
    EXPECT_TRUE(RegisterComponent(reinterpret_cast<const uint8_t*>(&entry), dll.c_str(), ""));
    // Nothing was written, so the installed library stays registered.
    EXPECT_FALSE(HasValue(HKEY_LOCAL_MACHINE, kRunOnce, "QZLaunch100"));
    std::string data;
    EXPECT_TRUE(HasValue(HKEY_LOCAL_MACHINE, kRunOnce, "QZLaunch000", &data));
    EXPECT_EQ(data, "taken");
    EXPECT_TRUE(HasValue(HKEY_CURRENT_USER, kComponents, dll));
}

}  // namespace
