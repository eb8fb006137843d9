#include "integration/upgrade.h"

#include <shlobj.h>

#include "base/files.h"
#include "base/restart_schedule.h"
#include "base/run_log.h"
#include "base/run_state.h"
#include "engine/destinations.h"
#include "engine/earlier_install.h"
#include "engine/file_table.h"
#include "engine/placement.h"
#include "model/macros.h"

namespace {

// Case-insensitive FNV-1a of a path. Two spellings of a path hash alike; two paths that happen
// to hash alike are taken for one, which can only keep a file.
uint32_t PathHash(const char* path) {
    char lower[kTargetPathSize];
    lstrcpynA(lower, path, kTargetPathSize);
    CharLowerA(lower);
    uint32_t hash = 2166136261u;
    for (const char* p = lower; *p; ++p) hash = (hash ^ uint8_t(*p)) * 16777619u;
    return hash;
}

bool SameText(const char* a, const char* b) { return lstrcmpiA(a, b) == 0; }

// Appends a log text to `path` (kTargetPathSize), after a backslash when `separate`.
void Append(char* path, const LogText& text, bool separate) {
    int n = lstrlenA(path);
    if (n + 1 + text.length >= kTargetPathSize) return;
    if (separate) path[n++] = '\\';
    CopyMemory(path + n, text.text, text.length);
    path[n + text.length] = 0;
}

// True when `path` lies strictly below `folder`.
bool Below(const char* path, const char* folder) {
    int n = lstrlenA(folder);
    return n > 0 && lstrlenA(path) > n + 1 && path[n] == '\\' &&
           CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, path, n, folder, n) == CSTR_EQUAL;
}

// Two spellings of one path ("C:\PROGRA~1\Demo", "c:\program files\demo") have one short name.
bool SamePath(const char* a, const char* b) {
    char shortA[kPathSize], shortB[kPathSize];
    return SameText(a, b) || (GetShortPathNameA(a, shortA, kPathSize) &&
                              GetShortPathNameA(b, shortB, kPathSize) && SameText(shortA, shortB));
}

// Removes `folder` and its parents while they are empty and below `top`.
void RemoveEmptyFolders(char* folder, const char* top) {
    while (Below(folder, top) && RemoveFolder(folder) && CutLastPart(folder)) {
    }
}

// The shell's own folders, which a shortcut's folders never take with them.
bool IsShellFolder(const char* folder) {
    static const uint8_t kFolders[] = {
        CSIDL_PROGRAMS,         CSIDL_STARTMENU,       CSIDL_STARTUP,        CSIDL_DESKTOPDIRECTORY,
        CSIDL_COMMON_STARTMENU, CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_STARTUP, CSIDL_COMMON_DESKTOPDIRECTORY};
    int n = lstrlenA(folder);
    if (n <= 3 || (n >= 13 && SameText(folder + n - 13, "\\Quick Launch"))) return true;
    char shell[kPathSize];
    for (uint8_t id : kFolders) {
        if (!GetShellFolder(shell, id)) continue;
        RemoveBackslash(shell);
        if (SameText(shell, folder)) return true;
    }
    return false;
}

void RemoveShortcuts(const LogGroup& group, char* path) {
    uint32_t at = group.shortcuts;
    for (uint32_t i = 0; i < group.shortcutCount; ++i) {
        uint8_t depth;
        LogText folder, actual, name;
        ReadShortcutRecord(&Earlier.log, &at, &depth, &folder, &actual, &name);
        path[0] = 0;
        Append(path, actual.length ? actual : folder, false);
        Append(path, name, true);
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path);
        for (int level = 0; level <= depth && CutLastPart(path) && !IsShellFolder(path); ++level)
            if (!RemoveFolder(path)) break;
    }
}

// What the files of the earlier log are weighed against.
struct Upgrade {
    uint32_t* installed;  // PathHash of every file and folder entry this run placed or kept
    uint32_t installedCount;
    char base[kTargetPathSize];     // the earlier uninstaller's folder, where "." records lie
    char installFolder[kPathSize];  // folders are removed below it
    uint32_t removed, kept;
};

bool Installed(const Upgrade& u, const char* path) {
    uint32_t hash = PathHash(path);
    for (uint32_t i = 0; i < u.installedCount; ++i)
        if (u.installed[i] == hash) return true;
    return false;
}

// True when the file at `path` has the length and RotSum logged for it, or none was logged.
bool AsInstalled(const char* path, const LoggedFileState* state) {
    if (!state) return true;
    ScopedFile file = {FileOpenRead(path)};
    return file.handle != INVALID_HANDLE_VALUE && FileSize(file.handle) == state->length &&
           FileRotSum(file.handle) == state->rotSum;
}

// The logged files that this run did not install, and their folders while empty below the
// install folder (a folder record comes before the files in it, which take it with them).
void RemoveDroppedFiles(Upgrade* u, const LogGroup& group, char* path) {
    const LoggedFileState* states =
        group.states ? reinterpret_cast<const LoggedFileState*>(Earlier.log.data + group.states) : nullptr;
    uint32_t at = group.files;
    for (uint32_t i = 0; i < group.fileCount; ++i) {
        LogText folder, name;
        uint8_t attributes;
        ReadFileRecord(&Earlier.log, &at, &folder, &name, &attributes);
        path[0] = 0;
        if (folder.text[0] == '.') {
            lstrcpyA(path, u->base);
            Append(path, LogText{folder.text + 1, uint16_t(folder.length - 1)}, false);
        } else {
            Append(path, folder, false);
        }
        if (name.length) Append(path, name, true);
        if (Installed(*u, path)) continue;
        if (name.length) {
            // A shared, font or registered file needs the uninstaller's steps before it goes.
            DWORD found = GetFileAttributesA(path);
            if ((attributes & (RecordSharedCount | RecordFontFile | RecordRegistered)) ||
                found == INVALID_FILE_ATTRIBUTES || (found & FILE_ATTRIBUTE_DIRECTORY))
                continue;
            if (!AsInstalled(path, states ? &states[i] : nullptr)) {
                ++u->kept;
                continue;
            }
            SetFileAttributesA(path, found & ~DWORD(FILE_ATTRIBUTE_READONLY));
            // A file in use goes at the next restart.
            bool gone = DeleteFileA(path) != 0;
            if (!gone && ScheduleAtRestart(nullptr, path)) {
                Run.RestartNeeded = RestartPendingFiles;
                gone = true;
            }
            u->removed += gone;
            CutLastPart(path);
        }
        RemoveEmptyFolders(path, u->installFolder);
    }
}

}  // namespace

void CompleteUpgrade() {
    if (!Earlier.file || !Run.UninstallerPath[0]) return;
    Upgrade u = {};
    ScopedBuffer<uint32_t> installed = {nullptr};
    if (!BufferAlloc(&installed.data, CurrentFiles.count * 4 + 8)) return;
    u.installed = installed.data;
    // The uninstaller entry's placement is not kept: its file counts by its path.
    u.installed[u.installedCount++] = PathHash(Run.UninstallerPath);
    uint8_t* entry = CurrentFiles.firstEntry;
    for (uint32_t i = 0; i < CurrentFiles.count; ++i, entry = NextEntry(entry)) {
        const FileEntryHeader* h = EntryHeader(entry);
        bool placed = h->kind != PlacementNone && h->kind != PlacementNotPlaced;
        if (!placed && !(h->flags & FileFolderOnly)) continue;
        ResolveDestination(entry);
        RemoveBackslash(Run.TargetPath);
        if (Run.TargetPath[0]) u.installed[u.installedCount++] = PathHash(Run.TargetPath);
    }

    // The earlier install folder, in this run's spelling when it is this run's folder.
    char earlierFolder[kPathSize], thisFolder[kPathSize], path[kTargetPathSize + kPathSize];
    lstrcpyA(earlierFolder, Earlier.uninstaller);
    if (!CutLastPart(earlierFolder)) return;
    lstrcpyA(u.base, earlierFolder);
    for (int depth = InstallFolderDepth(&Earlier.log); depth > 0 && CutLastPart(earlierFolder); --depth) {
    }
    lstrcpyA(thisFolder, Run.currentFolder);
    RemoveBackslash(thisFolder);
    bool moved = !SamePath(earlierFolder, thisFolder);
    if (moved) {
        lstrcpyA(u.installFolder, earlierFolder);
    } else {
        lstrcpyA(u.installFolder, thisFolder);
        wsprintfA(u.base, "%s%s", thisFolder, Earlier.uninstaller + lstrlenA(earlierFolder));
        CutLastPart(u.base);
    }

    LogGroup group;
    for (uint32_t at = Earlier.log.firstGroup, g = 0; g < Earlier.log.groupCount; ++g) {
        ReadLogGroup(&Earlier.log, at, &group, &at);
        RemoveShortcuts(group, path);
        RemoveDroppedFiles(&u, group, path);
    }
    // An earlier uninstaller that this run's did not replace goes with its folders; a moved
    // installation takes its install folder too when nothing is left in it.
    wsprintfA(path, "%s%s", u.base, NamePart(Earlier.uninstaller) - 1);
    if (!SamePath(path, Run.UninstallerPath)) {
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path);
        CutLastPart(path);
        RemoveEmptyFolders(path, u.installFolder);
        if (moved) RemoveFolder(u.installFolder);
    }
    LogLine("upgrade from %s: %u files removed, %u changed files kept", Earlier.uninstaller, u.removed,
            u.kept);
    ForgetEarlierInstallation();
}
