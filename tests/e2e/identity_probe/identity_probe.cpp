// Reads the icon and the version information of a program file the way Windows shows them, and
// writes what it found to a text file (UTF-8), one fact a line:
//   icon <width>x<height> <bits>-bit <loaded width>x<loaded height>   per image of group 800
//   version <a.b.c.d>                                                 the fixed file version
//   translation <language hex> <code page hex>
//   string <name>=<value>                                             the strings of that table
//   checksum <in the header> <computed over the file>
//   level <execution level>                                           of the manifest, as the loader reads it
// Usage: identity_probe <program> <output file>. Exit code 0, or 1 when the file cannot be read.
#include <windows.h>
#include <imagehlp.h>
#include <stdio.h>
#include <string.h>

namespace {

#pragma pack(push, 2)
struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

void Utf8Line(FILE* out, const wchar_t* name, const wchar_t* text) {
    char utf8[2][2048];
    for (int k = 0; k < 2; ++k)
        if (!WideCharToMultiByte(CP_UTF8, 0, k ? text : name, -1, utf8[k], sizeof utf8[k], nullptr, nullptr))
            utf8[k][0] = 0;
    fprintf(out, "string %s=%s\n", utf8[0], utf8[1]);
}

// The first icon group, the one Explorer shows (the engine's is number 800, the uninstaller's 1).
BOOL CALLBACK TakeFirstGroup(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR found) {
    *reinterpret_cast<HRSRC*>(found) = FindResourceA(module, name, type);
    return FALSE;
}

void Icons(FILE* out, const char* path) {
    HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return;
    HRSRC group = nullptr;
    EnumResourceNamesA(module, MAKEINTRESOURCEA(14), TakeFirstGroup,
                       reinterpret_cast<LONG_PTR>(&group));  // RT_GROUP_ICON
    const BYTE* data = group ? static_cast<const BYTE*>(LockResource(LoadResource(module, group))) : nullptr;
    DWORD size = group ? SizeofResource(module, group) : 0;
    WORD count = data && size >= 6 ? *reinterpret_cast<const WORD*>(data + 4) : 0;
    for (WORD k = 0; k < count && 6 + (k + 1) * sizeof(GroupEntry) <= size; ++k) {
        const GroupEntry* e = reinterpret_cast<const GroupEntry*>(data + 6) + k;
        // The image itself, made into an icon as Windows would show it.
        int shownWidth = 0, shownHeight = 0;
        HRSRC image = FindResourceA(module, MAKEINTRESOURCEA(e->id), MAKEINTRESOURCEA(3));  // RT_ICON
        if (image) {
            BYTE* bits = static_cast<BYTE*>(LockResource(LoadResource(module, image)));
            HICON icon = CreateIconFromResourceEx(bits, SizeofResource(module, image), TRUE, 0x00030000,
                                                  e->width, e->height, 0);
            ICONINFO info;
            BITMAP bitmap;
            if (icon && GetIconInfo(icon, &info)) {
                if (GetObjectA(info.hbmMask, sizeof bitmap, &bitmap)) {
                    shownWidth = bitmap.bmWidth;
                    shownHeight = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;
                }
                DeleteObject(info.hbmMask);
                if (info.hbmColor) DeleteObject(info.hbmColor);
            }
            if (icon) DestroyIcon(icon);
        }
        fprintf(out, "icon %dx%d %d-bit %dx%d\n", e->width, e->height, e->bitCount, shownWidth, shownHeight);
    }
    FreeLibrary(module);
}

void Version(FILE* out, const char* path) {
    DWORD ignored, size = GetFileVersionInfoSizeA(path, &ignored);
    if (!size) return;
    BYTE* block = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, size));
    if (!block || !GetFileVersionInfoA(path, 0, size, block)) return;
    VS_FIXEDFILEINFO* fixed;
    UINT length;
    if (VerQueryValueA(block, "\\", reinterpret_cast<void**>(&fixed), &length) && length >= sizeof *fixed)
        fprintf(out, "version %u.%u.%u.%u\n", unsigned(HIWORD(fixed->dwFileVersionMS)),
                unsigned(LOWORD(fixed->dwFileVersionMS)), unsigned(HIWORD(fixed->dwFileVersionLS)),
                unsigned(LOWORD(fixed->dwFileVersionLS)));
    WORD* translation;
    if (!VerQueryValueA(block, "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                        &length) ||
        length < 4)
        return;
    fprintf(out, "translation %04x %04x\n", translation[0], translation[1]);
    const wchar_t* names[] = {L"CompanyName",    L"FileDescription", L"FileVersion",
                              L"LegalCopyright", L"ProductName",     L"ProductVersion"};
    for (const wchar_t* name : names) {
        wchar_t query[100];
        wsprintfW(query, L"\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1], name);
        wchar_t* value;
        if (!VerQueryValueW(block, query, reinterpret_cast<void**>(&value), &length)) continue;
        Utf8Line(out, name, value);
    }
}

// The `level` attribute of the manifest's requestedExecutionLevel (resource 1 of type 24), which
// decides whether Windows asks for elevation.
void ManifestLevel(FILE* out, const char* path) {
    HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
    const char* text = found ? static_cast<const char*>(LockResource(LoadResource(module, found))) : nullptr;
    DWORD size = found ? SizeofResource(module, found) : 0;
    static char copy[8192];
    if (text && size < sizeof copy) {
        memcpy(copy, text, size);
        copy[size] = 0;
        const char* element = strstr(copy, "requestedExecutionLevel");
        const char* level = element ? strstr(element, " level=\"") : nullptr;
        const char* end = level ? strchr(level + 8, '"') : nullptr;
        if (end) fprintf(out, "level %.*s\n", int(end - level - 8), level + 8);
    }
    FreeLibrary(module);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 1;
    FILE* out = fopen(argv[2], "w");
    if (!out) return 1;
    Icons(out, argv[1]);
    Version(out, argv[1]);
    ManifestLevel(out, argv[1]);
    DWORD header = 0, computed = 0;
    if (MapFileAndCheckSumA(argv[1], &header, &computed) == CHECKSUM_SUCCESS)
        fprintf(out, "checksum %08lx %08lx\n", header, computed);
    fclose(out);
    return 0;
}
