#include "base/stale_temporaries.h"

#include <windows.h>

#include "base/files.h"
#include "base/restart_schedule.h"

namespace {

const char kPattern[] = "*.$$?";
const uint32_t kListSize = 32768;

// "<stem>.$$<letter>" (the stem may be empty): the pattern also matches "x.$$" and, through
// short names, longer ones.
bool IsTemporaryName(const char* name, int length) {
    if (length < 4 || name[length - 4] != '.' || name[length - 3] != '$' || name[length - 2] != '$')
        return false;
    char letter = char(name[length - 1] | 0x20);
    return letter >= 'a' && letter <= 'z';
}

// The names of temporary files in the folder that `pattern` holds (`folderLength` characters, with
// room after them) into the list, as many as its buffer holds (the others are found by the next
// run).
void ListFolder(StaleScan* scan, char* pattern, int folderLength) {
    scan->used = 0;
    if (!scan->names && !BufferAlloc(&scan->names, kListSize)) return;
    lstrcpyA(pattern + folderLength, kPattern);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        uint32_t length = uint32_t(lstrlenA(found.cFileName));
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            IsTemporaryName(found.cFileName, length) && scan->used + length < kListSize) {
            lstrcpyA(scan->names + scan->used, found.cFileName);
            scan->used += length + 1;
        }
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

}  // namespace

void RemoveStaleTemporaries(StaleScan* scan, const char* path, bool keepScheduled) {
    int folderLength = 0;
    for (int i = 0; path[i]; ++i)
        if (path[i] == '\\') folderLength = i + 1;
    const char* name = path + folderLength;
    int stem = lstrlenA(name);
    for (int i = stem - 1; i >= 0; --i) {
        if (name[i] == '.') {
            stem = i;
            break;
        }
    }
    char stale[kTargetPathSize];
    if (folderLength == 0 || folderLength + stem + int(sizeof kPattern) >= kTargetPathSize) return;
    lstrcpynA(stale, path, folderLength + 1);
    if (lstrcmpiA(stale, scan->folder) != 0) {
        lstrcpyA(scan->folder, stale);
        ListFolder(scan, stale, folderLength);
    }
    for (uint32_t at = 0, length; at < scan->used; at += length + 1) {
        char* found = scan->names + at;
        length = lstrlenA(found);
        if (int(length) != stem + 4 ||
            CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, found, stem, name, stem) != CSTR_EQUAL)
            continue;
        lstrcpyA(stale + folderLength, found);
        found[0] = '|';  // no file name holds it: never matched again
        if (!keepScheduled || !AwaitsRestart(stale)) DeleteFileA(stale);
    }
}

void EndStaleScan(StaleScan* scan) {
    BufferFree(&scan->names);
    scan->used = 0;
    scan->folder[0] = 0;
}
