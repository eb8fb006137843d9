// The uninstaller's identity read back through Windows' own resource and version functions: the
// icon that Explorer shows, the version information of its properties, and the manifest that
// decides how Windows starts it.
#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

// The builder's default uninstaller, copied beside this program when it is built under the name a
// setup gives it (Wine's version functions take "uninstaller.exe" for a program of Wine's own).
std::string UninstallerPath() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string own(path, n);
    return own.substr(0, own.rfind('\\') + 1) + "uninstall.exe";
}

class UninstallerIdentity : public testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryExA(UninstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr) << UninstallerPath();
    }
    void TearDown() override { FreeLibrary(module_); }

    std::string Resource(LPCSTR type, LPCSTR name) {
        HRSRC found = FindResourceA(module_, name, type);
        if (!found) return "";
        const char* data = static_cast<const char*>(LockResource(LoadResource(module_, found)));
        return std::string(data, SizeofResource(module_, found));
    }

    HMODULE module_ = nullptr;
};

TEST_F(UninstallerIdentity, AnIconAtBothSizes) {
    for (int size : {16, 32}) {
        SCOPED_TRACE(size);
        HICON icon = static_cast<HICON>(LoadImageA(module_, MAKEINTRESOURCEA(1), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO info;
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap;
        ASSERT_TRUE(GetObjectA(info.hbmMask, sizeof bitmap, &bitmap));
        EXPECT_EQ(bitmap.bmWidth, size);
        DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        DestroyIcon(icon);
    }
    // Explorer's way: the first icon of the file.
    HICON first = ExtractIconA(GetModuleHandleA(nullptr), UninstallerPath().c_str(), 0);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, HICON(1));
    if (first) DestroyIcon(first);
}

TEST_F(UninstallerIdentity, VersionInformation) {
    std::string path = UninstallerPath();
    DWORD ignored, size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "error " << GetLastError();
    std::string info(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, &info[0]));
    VS_FIXEDFILEINFO* fixed;
    UINT length;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00000001u);  // 0.1
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
    struct {
        const char* name;
        const char* value;
    } strings[] = {{"ProductName", "Tovra Setup"},
                   {"FileDescription", "Uninstaller"},
                   {"FileVersion", "0.1.0"},
                   {"OriginalFilename", "uninstall.exe"}};
    for (const auto& s : strings) {
        char* text;
        std::string key = std::string("\\StringFileInfo\\040904B0\\") + s.name;
        ASSERT_TRUE(VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length))
            << key;
        EXPECT_STREQ(text, s.value);
    }
}

TEST_F(UninstallerIdentity, AManifestWithTheEnginesLevelAndTheSystemsItKnows) {
    std::string manifest = Resource(MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1));  // RT_MANIFEST
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>"),
              std::string::npos);
    EXPECT_NE(manifest.find("<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">"),
              std::string::npos);
    for (const char* system :
         {"{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(manifest.find(system), std::string::npos) << system;
}

}  // namespace
