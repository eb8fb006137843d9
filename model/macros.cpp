/*
 * Supplies the system values behind each macro, runs the expansion through a heap scratch buffer,
 * and provides the small path helpers. LookUpMacro asks the shell for special folders and, when
 * one is missing, derives it from another. Without Run.isNT it falls back to the Windows folder or
 * its Application Data. On NT it rewrites the last components of the application data folder.
 * ExpandMacros expands into a separate scratch buffer, so the destination and the text may be the
 * same buffer.
 */
#include "model/macros.h"

#include <windows.h>
#include <shlobj.h>

#include "base/files.h"
#include "base/run_state.h"

namespace {

const char kVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
const char kDriveRoot[] = "c:\\";

// Length of `text` without its last `count` components, or -1 when it has fewer backslashes.
int CutComponents(const char* text, int count) {
    // Walks back with CharPrevA so that a backslash byte inside a double-byte character is not
    // counted; "C:\A\B" gives 4 for count 1 and 2 for count 2.
    for (const char* p = text + lstrlenA(text); p > text && count > 0;) {
        p = CharPrevA(text, p);
        if (*p == '\\' && --count == 0) return int(p - text);
    }
    return -1;
}

// Replaces the last `count` components of `folder` (260 characters) by `tail`, or writes the
// literal "c:\" when the folder has too few of them.
void ReplaceComponents(char* folder, int count, const char* tail) {
    int cut = CutComponents(folder, count);
    // Too few components gives the fixed drive root rather than a partial path.
    if (cut < 0) {
        lstrcpyA(folder, kDriveRoot);
        return;
    }
    folder[cut] = 0;
    // A tail that would not fit is dropped, leaving only the shortened folder.
    if (cut + lstrlenA(tail) < kPathSize) lstrcatA(folder, tail);
}

bool ReadVersionValue(const char* name, char* buffer) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVersionKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD size = kPathSize;
    bool ok = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) ==
              ERROR_SUCCESS;
    RegCloseKey(key);
    // The value may fill all kPathSize bytes without a NUL, so the last byte is forced to one.
    buffer[kPathSize - 1] = 0;
    return ok;
}

void WindowsSubfolder(char* buffer, const char* name) {
    GetWindowsDirectoryA(buffer, kPathSize);
    AddBackslash(buffer);
    if (lstrlenA(buffer) + lstrlenA(name) < kPathSize) lstrcatA(buffer, name);
}

// The local date as year * 10000 + month * 100 + day.
void FormatDate(char* buffer) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Month and day each take two decimal digits, so the number orders like the date it stands
    // for.
    wsprintfA(buffer, "%lu", DWORD(now.wYear) * 10000 + DWORD(now.wMonth) * 100 + now.wDay);
}

// The value of one macro for ExpandMacroText, from the system and the run state.
bool LookUpMacro(int name, char* out) {
    switch (name) {
        case MacroWindows:
            GetWindowsDirectoryA(out, kPathSize);
            break;
        case MacroSystem:
            GetSystemDirectoryA(out, kPathSize);
            break;
        case MacroTempDir:
            GetTempPathA(kPathSize, out);
            break;
        case MacroProgramFiles:
            // Program Files comes only from the registry; when that fails, the token stays in the
            // text.
            return ReadVersionValue("ProgramFilesDir", out);
        case MacroCommonFiles:
            if (!ReadVersionValue("CommonFilesDir", out)) {
                if (!ReadVersionValue("ProgramFilesDir", out)) return false;
                AddBackslash(out);
                // Without a CommonFilesDir value the folder is taken as "Common Files" below
                // Program Files; 12 is that name's length.
                if (lstrlenA(out) + 12 < kPathSize) lstrcatA(out, "Common Files");
            }
            break;
        case MacroMyDocuments:
            return GetShellFolder(out, CSIDL_PERSONAL);
        case MacroAppData:
            if (!GetShellFolder(out, CSIDL_APPDATA)) {
                // On NT a missing shell folder leaves the macro unexpanded; other systems use the
                // Windows folder's Application Data.
                if (Run.isNT) return false;
                WindowsSubfolder(out, "Application Data");
            }
            break;
        case MacroLocalAppData:
        case MacroAllUsersAppData: {
            bool local = name == MacroLocalAppData;
            if (!GetShellFolder(out, local ? CSIDL_LOCAL_APPDATA : CSIDL_COMMON_APPDATA)) {
                if (GetShellFolder(out, CSIDL_APPDATA)) {
                    if (Run.isNT)
                        ReplaceComponents(
                            out, local ? 1 : 2,
                            local ? "\\Local Settings\\Application Data" : "\\All Users\\Application Data");
                } else if (!Run.isNT) {
                    WindowsSubfolder(out, "Application Data");
                } else {
                    return false;
                }
            }
            break;
        }
        case MacroUserDir:
            if (!GetShellFolder(out, CSIDL_PROFILE)) {
                // For the user folder, NT takes the parent of the application data folder; other
                // systems use the Windows folder.
                if (!Run.isNT)
                    GetWindowsDirectoryA(out, kPathSize);
                else if (GetShellFolder(out, CSIDL_APPDATA))
                    ReplaceComponents(out, 1, "");
                else
                    return false;
            }
            break;
        case MacroAllUsersDir:
            if (GetShellFolder(out, CSIDL_COMMON_APPDATA)) {
                // The parent of the common application data folder is taken as the all-users
                // folder.
                ReplaceComponents(out, 1, "");
            } else if (!Run.isNT) {
                GetWindowsDirectoryA(out, kPathSize);
            } else if (GetShellFolder(out, CSIDL_APPDATA)) {
                // Two components above the user's application data folder is the profiles folder,
                // where "All Users" is appended.
                ReplaceComponents(out, 2, "\\All Users");
            } else {
                return false;
            }
            break;
        case MacroInstallDir:
            // An empty value still counts as found, so without a current folder the token becomes
            // empty rather than staying.
            if (Run.currentFolder) lstrcpynA(out, Run.currentFolder, kPathSize);
            break;
        case MacroSourceDir:
            if (Run.sourcePath) {
                lstrcpynA(out, Run.sourcePath, kPathSize);
                // The source path names a file; cutting its last component leaves its folder, and
                // a path without a backslash stays whole.
                int cut = CutComponents(out, 1);
                if (cut >= 0) out[cut] = 0;
            }
            break;
        default:  // MacroDate
            FormatDate(out);
            break;
    }
    return true;
}

}  // namespace

uint32_t ExpandMacros(char* destination, const char* text, uint32_t capacity) {
    // Expanded apart first: `destination` may be `text` itself.
    char* scratch = nullptr;
    // Without a scratch buffer the text is copied unexpanded and its own length is returned.
    if (!BufferAllocZeroed(&scratch, kMacroScratchSize)) {
        uint32_t length = uint32_t(lstrlenA(text));
        if (destination && capacity) lstrcpynA(destination, text, int(capacity));
        return length;
    }
    uint32_t used = ExpandMacroText(scratch, kMacroScratchSize, text, LookUpMacro);
    if (destination && capacity) lstrcpynA(destination, scratch, int(capacity));
    BufferFree(&scratch);
    return used;
}

bool GetShellFolder(char* buffer, int csidl) {
    LPITEMIDLIST list = nullptr;
    // The item list is freed through the shell's allocator whether or not a path could be read
    // from it.
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || !list) return false;
    char path[MAX_PATH];
    BOOL ok = SHGetPathFromIDListA(list, path);
    IMalloc* allocator = nullptr;
    if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator) {
        allocator->Free(list);
        allocator->Release();
    }
    if (!ok) return false;
    lstrcpynA(buffer, path, kPathSize);
    return true;
}

void AddBackslash(char* path) {
    int length = lstrlenA(path);
    // `length + 1 < kPathSize` keeps room for the NUL after the added backslash.
    if (length > 0 && !EndsWithBackslash(path) && length + 1 < kPathSize) {
        path[length] = '\\';
        path[length + 1] = 0;
    }
}

void RemoveBackslash(char* path) {
    int length = lstrlenA(path);
    // `length > 3` keeps the backslash of a root such as "C:\".
    if (length > 3 && EndsWithBackslash(path)) path[length - 1] = 0;
}

bool StartsWithIgnoringCase(const char* text, const char* prefix) {
    // The comparison stops at the end of the prefix; a shorter text fails at its NUL, which
    // matches no prefix character.
    for (; *prefix; ++text, ++prefix) {
        char a = *text, b = *prefix;
        if (a >= 'a' && a <= 'z') a -= 'a' - 'A';
        if (b >= 'a' && b <= 'z') b -= 'a' - 'A';
        if (a != b) return false;
    }
    return true;
}

bool IsFileLocked(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    // The read-only attribute is lifted for the open test and restored afterwards; when it cannot
    // be lifted, the file counts as locked.
    if (readOnly && !SetFileAttributesA(path, attributes & ~DWORD(FILE_ATTRIBUTE_READONLY))) return true;
    HANDLE file = FileOpenReadWrite(path);
    bool locked = (file == INVALID_HANDLE_VALUE);
    FileClose(&file);
    if (readOnly) SetFileAttributesA(path, attributes);
    return locked;
}
