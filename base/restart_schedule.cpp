// Files replaced or deleted at the next restart of Windows, apart from the rest of the restart
// handling so that the uninstaller links them without the wizard.
#include <windows.h>

#include "base/files.h"
#include "base/restart_schedule.h"
#include "base/run_state.h"

namespace {

const char kRenameSection[] = "Rename";
const char kPlaceholderKey[] = "xyz";
const char kSessionManagerKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kPendingRenames[] = "PendingFileRenameOperations";

// Windows 9x: deletions are written as "xyz=path" and the key then patched to "NUL", since
// the profile functions cannot write several equal keys.
void PatchDeleteLine(const char* iniPath, const char* shortExisting) {
    HANDLE file = FileOpenReadWrite(iniPath);
    if (file == INVALID_HANDLE_VALUE) return;
    uint32_t size = FileSize(file);
    char* text = nullptr;
    if (size < 0x1000000 && BufferAllocZeroed(&text, size + 512) &&
        FileReadExact(file, text, size) == FileOk) {
        int pathLength = lstrlenA(shortExisting);
        for (uint32_t i = 0; i + 5 <= size; ++i) {
            char* at = text + i;
            if (CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, at, 3, kPlaceholderKey, 3) ==
                    CSTR_EQUAL &&
                at[3] == '=' && i + 4 + pathLength <= size &&
                CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, at + 4, pathLength, shortExisting,
                               pathLength) == CSTR_EQUAL) {
                CopyMemory(at, "NUL", 3);
                FileSeek(file, 0, FILE_BEGIN);
                FileWriteExact(file, text, size);
                break;
            }
        }
    }
    BufferFree(&text);
    FileClose(&file);
}

// The path of WININIT.INI in the Windows folder into `path` (kPathSize); false when it does not fit.
bool WininitPath(char* path) {
    UINT length = GetWindowsDirectoryA(path, kPathSize);
    if (length == 0 || length + 13 >= UINT(kPathSize)) return false;
    lstrcpyA(path + length, EndsWithBackslash(path) ? "WININIT.INI" : "\\WININIT.INI");
    return true;
}

}  // namespace

int ScheduleAtRestart(const char* newPath, const char* existingPath) {
    if (newPath) {
        DWORD attributes = GetFileAttributesA(newPath);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesA(newPath, attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    }
    if (Run.isNT) {
        DWORD flags = MOVEFILE_DELAY_UNTIL_REBOOT | (newPath ? MOVEFILE_REPLACE_EXISTING : 0);
        return MoveFileExA(existingPath, newPath, flags) ? 1 : 0;
    }

    char shortExisting[kPathSize], shortNew[kPathSize], iniPath[kPathSize];
    if (!GetShortPathNameA(existingPath, shortExisting, kPathSize))
        lstrcpynA(shortExisting, existingPath, kPathSize);
    if (!WininitPath(iniPath)) return 1;
    if (newPath) {
        if (!GetShortPathNameA(newPath, shortNew, kPathSize)) lstrcpynA(shortNew, newPath, kPathSize);
        WritePrivateProfileStringA(kRenameSection, shortNew, shortExisting, iniPath);
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, iniPath);  // flush the cache
        return 1;
    }
    WritePrivateProfileStringA(kRenameSection, kPlaceholderKey, shortExisting, iniPath);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, iniPath);
    PatchDeleteLine(iniPath, shortExisting);
    return 1;
}

bool AwaitsRestart(const char* path) {
    // Windows 9x keeps its list in WININIT.INI until its next start has worked through it (and
    // names files by their short names there): while the file is there, everything counts.
    if (!Run.isNT) {
        char iniPath[kPathSize];
        return WininitPath(iniPath) && GetFileAttributesA(iniPath) != INVALID_FILE_ATTRIBUTES;
    }
    // Pairs of "\??\source" and "\??\target" ("" for a deletion, "!\??\..." to replace): a
    // line names the path when it ends with it.
    char* list = nullptr;
    HKEY key;
    DWORD size = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    if (RegQueryValueExA(key, kPendingRenames, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS ||
        !BufferAllocZeroed(&list, size + 2) ||
        RegQueryValueExA(key, kPendingRenames, nullptr, nullptr, reinterpret_cast<BYTE*>(list), &size) !=
            ERROR_SUCCESS)
        size = 0;
    RegCloseKey(key);
    int length = lstrlenA(path);
    bool found = false;
    for (const char* at = list; !found && at < list + size; at += lstrlenA(at) + 1) {
        int n = lstrlenA(at);
        found = n >= length && lstrcmpiA(at + n - length, path) == 0;
    }
    BufferFree(&list);
    return found;
}
