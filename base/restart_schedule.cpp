// Files replaced or deleted at the next restart of Windows, apart from the rest of the restart
// handling so that the uninstaller links them without the wizard.
#include <windows.h>

#include "base/files.h"
#include "base/restart_schedule.h"
#include "base/run_state.h"

namespace {

const char kRenameSection[] = "Rename";
const char kPlaceholderKey[] = "xyz";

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
    UINT length = GetWindowsDirectoryA(iniPath, kPathSize);
    if (length == 0 || length + 13 >= UINT(kPathSize)) return 1;
    lstrcpyA(iniPath + length, iniPath[length - 1] == '\\' ? "WININIT.INI" : "\\WININIT.INI");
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
