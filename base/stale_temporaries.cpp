#include "base/stale_temporaries.h"

#include <string.h>
#include <windows.h>

#include "base/files.h"
#include "base/restart_schedule.h"

namespace {

const char kSuffixPattern[] = ".$??";

// "<stem>.$$<letter>" (a file being written) or "<stem>.$A<letter>" (a file rebuilt from a
// delta); the stem may be empty. The pattern also matches shorter names and, through short
// names, longer ones.
bool IsTemporaryName(const char* name, int length) {
    if (length < 4 || name[length - 4] != '.' || name[length - 3] != '$') return false;
    char kind = char(name[length - 2] | 0x20), letter = char(name[length - 1] | 0x20);
    return (kind == '$' || kind == 'a') && letter >= 'a' && letter <= 'z';
}

// The temporary files that `pattern` (the folder's `folderLength` characters, then "*" or a stem
// of `stem` characters, then the suffix pattern; room for any name after the folder) finds: with
// `remove` they are deleted (one that a restart needs stays with `keepScheduled`). True when
// there is one.
bool Sweep(char* pattern, int folderLength, int stem, bool remove, bool keepScheduled) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool any = false;
    do {
        int length = lstrlenA(found.cFileName);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            !IsTemporaryName(found.cFileName, length) || (stem >= 0 && length != stem + 4) ||
            folderLength + length >= kTargetPathSize)
            continue;
        any = true;
        if (!remove) break;
        lstrcpyA(pattern + folderLength, found.cFileName);
        if (!keepScheduled || !AwaitsRestart(pattern)) DeleteFileA(pattern);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return any;
}

}  // namespace

void RemoveStaleTemporaries(StaleScan* scan, const char* path, bool keepScheduled) {
    const char* last = LastBackslash(path);
    int folderLength = last ? int(last - path) + 1 : 0;
    const char* name = path + folderLength;
    const char* dot = strrchr(name, '.');
    int stem = dot ? int(dot - name) : lstrlenA(name);
    char pattern[kTargetPathSize];
    if (folderLength == 0 || folderLength + stem + int(sizeof kSuffixPattern) >= kTargetPathSize) return;
    lstrcpynA(pattern, path, folderLength + 1);
    if (lstrcmpiA(pattern, scan->folder) != 0) {
        // Most folders hold none: one listing of the folder answers for all of its files.
        lstrcpyA(scan->folder, pattern);
        lstrcpyA(pattern + folderLength, "*");
        lstrcatA(pattern, kSuffixPattern);
        scan->any = Sweep(pattern, folderLength, -1, false, false);
    }
    if (!scan->any) return;
    lstrcpynA(pattern + folderLength, name, stem + 1);
    lstrcatA(pattern, kSuffixPattern);
    Sweep(pattern, folderLength, stem, true, keepScheduled);
}
