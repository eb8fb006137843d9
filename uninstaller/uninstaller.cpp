// The uninstaller: removes what the installations logged in its own file (the records that
// follow its image, written by the setup engine), newest installation first, then itself.
//
//   uninstall.exe          asks, shows its progress and the result
//   uninstall.exe /X       removes without any question or window
//   (internal) /Z <id> <path>  run from a temporary copy: deletes the original uninstaller <path>
//                               once its process <id> has ended
//
// Exit codes: 0 removed, 2 cancelled, 3 the log is damaged (nothing removed), 4 no installation
// completed its log in this file (nothing to remove), -2 some files are removed only at the next
// restart.
#include <shlobj.h>
#include <windows.h>

#include "base/files.h"
#include "engine/registration.h"
#include "format/uninstall_log.h"
#include "model/messages.h"
#include "base/restart_schedule.h"
#include "base/run_state.h"
#include "base/stale_temporaries.h"
#include "base/system_libraries.h"

namespace {

enum ExitCode {
    ExitRemoved = 0,
    ExitCancelled = 2,
    ExitDamaged = 3,
    ExitNothingLogged = 4,
    ExitRestart = -2,
};

const uint32_t kLargestFile = 0x4000000;  // 64 MB: no uninstaller with its logs comes near it

// Texts of a log without record 4660.
const char* const kDefaultTexts[kUninstallerTextCount] = {
    "",
    "Do you want to remove this program and all of its components?",
    "Removing the program...",
    "The program was removed from your computer.",
    "The program was removed. Some files will be removed when Windows restarts.",
    "The program was removed, but some items could not be removed.",
    "The uninstall log is damaged or incomplete. Nothing was removed.",
    "No installation was completed with this uninstaller, so there is nothing to remove.",
};

struct Uninstaller {
    uint8_t* file;  // the whole own file
    UninstallLogView log;
    char ownPath[kPathSize];
    char ownFolder[kPathSize];      // without trailing backslash
    char installFolder[kPathSize];  // ownFolder without InstallFolderDepth parts
    char path[kTargetPathSize];     // the item being removed
    char text[1024];                // the text being shown
    bool silent;
    bool restart;   // something is removed only at the next restart
    bool leftOver;  // something could not be removed
    HWND progress;
    StaleScan stale;  // temporary files that a killed setup left beside the files removed
} U;

int Length(const char* s) { return lstrlenA(s); }

bool SameText(const char* a, const char* b, int length) {
    return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a, length, b, length) == CSTR_EQUAL;
}

// Copies a log text to `out` (`size` bytes), cut to fit.
void CopyText(char* out, int size, const LogText& t) {
    int n = t.length < size - 1 ? t.length : size - 1;
    CopyMemory(out, t.text, n);
    out[n] = 0;
}

// Appends a backslash and `part` to `path` (kTargetPathSize); false when it does not fit.
bool AppendPart(char* path, const LogText& part) {
    int n = Length(path);
    if (n + 1 + part.length >= kTargetPathSize) return false;
    if (n && !EndsWithBackslash(path)) path[n++] = '\\';
    CopyMemory(path + n, part.text, part.length);
    path[n + part.length] = 0;
    return true;
}

const char* Text(int index) {
    LogText t;
    if (UninstallerTextAt(&U.log, index, &t) && t.length) {
        CopyText(U.text, sizeof U.text, t);
        return U.text;
    }
    return lstrcpyA(U.text, kDefaultTexts[index]);
}

int Ask(int index, UINT style) {
    char caption[kPathSize];
    lstrcpynA(caption, Text(UninstallTitle), kPathSize);
    return MessageBoxA(U.progress, Text(index), caption[0] ? caption : "Uninstall", style | MB_SETFOREGROUND);
}

void KeepWindowAlive() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

void ShowProgress() {
    int width = 360, height = 60;
    U.progress = CreateWindowExA(WS_EX_TOPMOST, "STATIC", Text(UninstallProgress),
                                 WS_POPUP | WS_DLGFRAME | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE,
                                 (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(U.progress, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), 0);
    KeepWindowAlive();
}

// -- reading its own file ------------------------------------------------------------------

LogStatus LoadOwnLog() {
    if (!GetModuleFileNameA(nullptr, U.ownPath, kPathSize)) return LogDamaged;
    lstrcpyA(U.ownFolder, U.ownPath);
    CutLastPart(U.ownFolder);
    HANDLE own = FileOpenRead(U.ownPath);
    if (own == INVALID_HANDLE_VALUE) return LogDamaged;
    uint32_t size = FileSize(own);
    bool read =
        size <= kLargestFile && BufferAlloc(&U.file, size + 1) && FileReadExact(own, U.file, size) == FileOk;
    FileClose(&own);
    if (!read) return LogDamaged;
    // The records follow the image byte for byte (its end is that of its last section), or its
    // signature when it is signed.
    uint32_t imageEnd = UninstallerRecordsStart(U.file, size);
    if (imageEnd == 0 || imageEnd > size) return LogDamaged;
    LogStatus status = ReadUninstallLog(U.file + imageEnd, size - imageEnd, &U.log);
    lstrcpyA(U.installFolder, U.ownFolder);
    for (int depth = InstallFolderDepth(&U.log); depth > 0 && CutLastPart(U.installFolder); --depth) {
    }
    return status;
}

// -- files and folders ---------------------------------------------------------------------

// Paths that go only at the next restart, each ended by a NUL: the files in use, then the
// folders that they leave empty.
struct PendingPaths {
    char* data;
    uint32_t used, size;
} Pending;

void RememberPending(const char* path) {
    uint32_t n = Length(path) + 1;
    if (Pending.used + n > Pending.size) {
        char* grown = nullptr;
        uint32_t size = (Pending.size + n) * 2;
        if (!BufferAlloc(&grown, size)) return;  // its folders then stay
        CopyMemory(grown, Pending.data, Pending.used);
        BufferFree(&Pending.data);
        Pending.data = grown;
        Pending.size = size;
    }
    CopyMemory(Pending.data + Pending.used, path, n);
    Pending.used += n;
}

bool IsPending(const char* path) {
    int n = Length(path);
    for (uint32_t at = 0; at < Pending.used; at += Length(Pending.data + at) + 1)
        if (Length(Pending.data + at) == n && SameText(Pending.data + at, path, n)) return true;
    return false;
}

void ScheduleRemoval(const char* path) {
    if (ScheduleAtRestart(nullptr, path)) {
        U.restart = true;
        RememberPending(path);
    } else {
        U.leftOver = true;
    }
}

// Lowers the SharedDLLs count of `path`; true when other installations still use the file.
bool StillShared(const char* path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD count = 0, type = 0, size = sizeof count;
    bool shared = false;
    if (RegQueryValueExA(key, path, nullptr, &type, reinterpret_cast<BYTE*>(&count), &size) ==
            ERROR_SUCCESS &&
        size == sizeof count && count > 1) {
        --count;
        RegSetValueExA(key, path, 0, type, reinterpret_cast<const BYTE*>(&count), sizeof count);
        shared = true;
    } else {
        RegDeleteValueA(key, path);
    }
    RegCloseKey(key);
    return shared;
}

// A setup killed while it replaced the file left its temporary files ("<stem>.$$A" ...) beside
// it; they go with it, also one that waits for the restart to take the file's place.
void RemoveFile(const char* path, uint8_t attributes) {
    DWORD found = GetFileAttributesA(path);
    if (found == INVALID_FILE_ATTRIBUTES || (found & FILE_ATTRIBUTE_DIRECTORY)) {
        if (attributes & RecordSharedCount) StillShared(path);
        if (found == INVALID_FILE_ATTRIBUTES) RemoveStaleTemporaries(&U.stale, path, false);
        return;
    }
    if ((attributes & RecordSharedCount) && StillShared(path)) return;
    if (attributes & RecordFontFile) UninstallFont(path);
    if (attributes & RecordRegistered) CallRegistrationEntry(path, false);
    if (found & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(path, found & ~DWORD(FILE_ATTRIBUTE_READONLY));
    if (!DeleteFileA(path)) ScheduleRemoval(path);
    RemoveStaleTemporaries(&U.stale, path, false);
}

// True when `path` lies strictly below the install folder.
bool BelowInstallFolder(const char* path) {
    int base = Length(U.installFolder);
    return base > 0 && Length(path) > base + 1 && path[base] == '\\' && SameText(path, U.installFolder, base);
}

// Removes `folder` when empty, then its parents while they are empty and below the install
// folder. The install folder itself goes with the uninstaller's own file.
void RemoveEmptyFolders(char* folder) {
    while (BelowInstallFolder(folder) && RemoveFolder(folder) && CutLastPart(folder)) {
    }
}

// True when nothing but what goes at the restart (and this uninstaller's file, which its
// temporary copy deletes) is left in `folder`.
bool EmptyAfterRestart(const char* folder) {
    char child[kTargetPathSize + kPathSize];
    wsprintfA(child, "%s\\*", folder);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(child, &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool empty = true;
    do {
        const char* name = found.cFileName;
        if (name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]))) continue;
        wsprintfA(child, "%s\\%s", folder, name);
        int n = Length(child);
        empty = IsPending(child) || (n == Length(U.ownPath) && SameText(child, U.ownPath, n));
    } while (empty && FindNextFileA(find, &found));
    FindClose(find);
    return empty;
}

int Depth(const char* path) {
    int n = 0;
    for (; *path; path = CharNextA(path)) n += *path == '\\';
    return n;
}

// The folders of the files in use, up to and including the install folder, go at the restart
// too when they would be empty then: after their files and deepest first, since Windows works
// through its list in order and removes only an empty folder. Windows 9x deletes files only.
void ScheduleEmptiedFolders() {
    // The uninstaller's own file goes before the restart, but its folders count too.
    if (Pending.used && !IsPending(U.ownPath)) RememberPending(U.ownPath);
    uint32_t files = Pending.used;
    int deepest = 0, base = Length(U.installFolder);
    for (uint32_t at = 0; at < files; at += Length(Pending.data + at) + 1)
        if (Depth(Pending.data + at) > deepest) deepest = Depth(Pending.data + at);
    for (int level = deepest - 1; Run.isNT && level >= Depth(U.installFolder); --level)
        for (uint32_t at = 0; at < files; at += Length(Pending.data + at) + 1) {
            lstrcpyA(U.path, Pending.data + at);
            while (Depth(U.path) > level && CutLastPart(U.path)) {
            }
            bool inside = BelowInstallFolder(U.path) ||
                          (Length(U.path) == base && SameText(U.path, U.installFolder, base));
            if (inside && Depth(U.path) == level && !IsPending(U.path) && EmptyAfterRestart(U.path) &&
                ScheduleAtRestart(nullptr, U.path))
                RememberPending(U.path);
        }
}

// The full path of a logged folder ("." and ".\sub" lie in the uninstaller's folder).
void LoggedFolder(const LogText& folder, char* path) {
    if (folder.text[0] == '.') {
        lstrcpyA(path, U.ownFolder);
        if (folder.length > 2) AppendPart(path, LogText{folder.text + 2, uint16_t(folder.length - 2)});
    } else {
        CopyText(path, kTargetPathSize, folder);
    }
}

void RemoveFiles(const LogGroup& group) {
    uint32_t* records = nullptr;
    if (group.fileCount && !BufferAlloc(&records, group.fileCount * 4)) {
        U.leftOver = true;
        return;
    }
    uint32_t at = group.files;
    LogText folder, name;
    uint8_t attributes;
    for (uint32_t i = 0; i < group.fileCount; ++i) {
        records[i] = at;
        ReadFileRecord(&U.log, &at, &folder, &name, &attributes);
    }
    // The newest first: a folder record comes before the files placed in it.
    for (uint32_t i = group.fileCount; i-- > 0;) {
        at = records[i];
        ReadFileRecord(&U.log, &at, &folder, &name, &attributes);
        LoggedFolder(folder, U.path);
        if (name.length) {
            if (!AppendPart(U.path, name)) continue;
            RemoveFile(U.path, attributes);
            CutLastPart(U.path);
        } else if (!BelowInstallFolder(U.path)) {
            RemoveFolder(U.path);  // a folder of its own elsewhere, when empty
        }
        RemoveEmptyFolders(U.path);
        if (!U.silent) KeepWindowAlive();
    }
    BufferFree(&records);
}

// True for the shell's own folders, which shortcuts never take with them.
bool IsShellFolder(const char* folder) {
    static const int kFolders[] = {
        CSIDL_PROGRAMS,         CSIDL_STARTMENU,       CSIDL_STARTUP,        CSIDL_DESKTOPDIRECTORY,
        CSIDL_COMMON_STARTMENU, CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_STARTUP, CSIDL_COMMON_DESKTOPDIRECTORY,
        CSIDL_APPDATA,          CSIDL_COMMON_APPDATA};
    int n = Length(folder);
    if (n >= 13 && SameText(folder + n - 13, "\\Quick Launch", 13)) return true;
    char shell[MAX_PATH];
    for (int id : kFolders)
        if (SHGetSpecialFolderPathA(nullptr, shell, id, FALSE) && Length(shell) == n &&
            SameText(shell, folder, n))
            return true;
    return n <= 3;
}

void RemoveShortcuts(const LogGroup& group) {
    uint32_t at = group.shortcuts;
    for (uint32_t i = 0; i < group.shortcutCount; ++i) {
        uint8_t depth;
        LogText folder, actual, name;
        ReadShortcutRecord(&U.log, &at, &depth, &folder, &actual, &name);
        CopyText(U.path, kTargetPathSize, actual.length ? actual : folder);
        if (!AppendPart(U.path, name)) continue;
        DWORD found = GetFileAttributesA(U.path);
        if (found != INVALID_FILE_ATTRIBUTES) {
            SetFileAttributesA(U.path, FILE_ATTRIBUTE_NORMAL);
            if (!DeleteFileA(U.path)) ScheduleRemoval(U.path);
        }
        // The folders of its sub-path, when empty; never a shell folder.
        CutLastPart(U.path);
        for (int level = 0; level <= depth && !IsShellFolder(U.path) && RemoveFolder(U.path); ++level)
            if (!CutLastPart(U.path)) break;
    }
}

// -- registry and INI entries --------------------------------------------------------------

// Deletes a key with all its sub-keys (Windows NT deletes only keys without sub-keys). True
// when the key is gone.
bool DeleteKeyTree(HKEY root, const char* path, int level = 0) {
    HKEY key;
    if (level > 32 || RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    char name[kPathSize], child[kTargetPathSize];
    for (DWORD index = 0; RegEnumKeyA(key, index, name, kPathSize) == ERROR_SUCCESS;) {
        bool fits = Length(path) + 1 + Length(name) < kTargetPathSize;
        if (fits) wsprintfA(child, "%s\\%s", path, name);
        if (!fits || !DeleteKeyTree(root, child, level + 1)) ++index;  // pass over what stays
    }
    RegCloseKey(key);
    return RegDeleteKeyA(root, path) == ERROR_SUCCESS;
}

// Deletes `path` and its parents while they hold neither values nor sub-keys; the first part
// of the path (such as "Software") always stays.
void RemoveEmptyKeys(HKEY root, char* path) {
    for (;;) {
        char* slash = const_cast<char*>(LastBackslash(path));
        if (!slash) return;
        HKEY key;
        DWORD keys = 1, values = 1;
        if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr);
            RegCloseKey(key);
            if (keys || values || RegDeleteKeyA(root, path) != ERROR_SUCCESS) return;
        }
        *slash = 0;
    }
}

// A file path of a removal record: "#InstallDir#", "#Windows#" or "#System#" and the rest, or
// an absolute path. False for anything else.
bool RecordPath(const LogText& t, char* path) {
    struct Macro {
        const char* name;
        int length;
    };
    static const Macro kMacros[] = {{"#InstallDir#", 12}, {"#Windows#", 9}, {"#System#", 8}};
    for (int m = 0; m < 3; ++m) {
        if (t.length < kMacros[m].length || !SameText(t.text, kMacros[m].name, kMacros[m].length)) continue;
        if (m == 0)
            lstrcpyA(path, U.installFolder);
        else if (!(m == 1 ? GetWindowsDirectoryA(path, kPathSize) : GetSystemDirectoryA(path, kPathSize)))
            return false;
        int n = Length(path);
        if (n && EndsWithBackslash(path)) path[--n] = 0;  // a drive root
        int rest = t.length - kMacros[m].length;
        if (n + rest >= kTargetPathSize) return false;
        CopyMemory(path + n, t.text + kMacros[m].length, rest);
        path[n + rest] = 0;
        return true;
    }
    CopyText(path, kTargetPathSize, t);
    return (path[0] && path[1] == ':' && path[2] == '\\') || (path[0] == '\\' && path[1] == '\\');
}

// The product's entry in the system's list of programs, when it names this uninstaller (its
// "UninstallString" quoted or bare).
void RemoveUninstallKey(const char* title) {
    char key[kTargetPathSize], value[kPathSize + 4], named[kPathSize + 4];
    if (!title[0]) return;  // at most 259 characters: the key path fits
    wsprintfA(key, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s", title);
    const HKEY roots[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};
    for (HKEY root : roots) {
        HKEY opened;
        if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) continue;
        DWORD size = sizeof value - 1;
        LONG status = RegQueryValueExA(opened, "UninstallString", nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(opened);
        if (status != ERROR_SUCCESS) continue;
        value[size < sizeof value - 1 ? size : sizeof value - 1] = 0;
        if (!UninstallStringPath(value, named, sizeof named)) continue;
        int n = Length(named);
        if (n == Length(U.ownPath) && SameText(named, U.ownPath, n)) DeleteKeyTree(root, key);
    }
}

void RemoveRecord(uint16_t id, uint32_t payload) {
    uint32_t root;
    LogText texts[3];
    char a[kTargetPathSize], b[kTargetPathSize], c[kTargetPathSize];
    ReadRemovalRecord(&U.log, payload, id, &root, texts);
    if (id == RemoveUninstallEntry) {
        CopyText(a, kPathSize, texts[0]);
        RemoveUninstallKey(a);
        return;
    }
    if (id == RemoveIniEntry) {
        if (!RecordPath(texts[0], a) || GetFileAttributesA(a) == INVALID_FILE_ATTRIBUTES) return;
        CopyText(b, kPathSize, texts[1]);
        CopyText(c, kPathSize, texts[2]);
        WritePrivateProfileStringA(b, c, nullptr, a);
        char probe[4];
        if (GetPrivateProfileSectionA(b, probe, sizeof probe, a) == 0)
            WritePrivateProfileStringA(b, nullptr, nullptr, a);
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, a);  // flush the system's cache
        return;
    }
    HKEY rootKey = RootKeyFromIndex(root);
    CopyText(a, kPathSize, texts[0]);
    if (id == RemoveRegistryKey) {
        DeleteKeyTree(rootKey, a);
        CutLastPart(a);
    } else {
        HKEY key;
        CopyText(b, kPathSize, texts[1]);
        if (RegOpenKeyExA(rootKey, a, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, b);
            RegCloseKey(key);
        }
    }
    RemoveEmptyKeys(rootKey, a);
}

void RemoveRecords(const LogGroup& group) {
    for (uint32_t at = group.records; at < group.recordsEnd;) {
        uint16_t id;
        uint32_t payload, length;
        ReadLogRecord(&U.log, &at, &id, &payload, &length);
        if (IsRemovalRecord(id)) RemoveRecord(id, payload);
    }
}

// -- the uninstaller's own file ------------------------------------------------------------

// Leaves the deletion of this file to a temporary copy of it, which can wait until this
// process has ended; a file that cannot be handed over goes at the next restart.
void RemoveOwnFile() {
    char temp[kPathSize], copy[kPathSize + 32], command[kPathSize * 2 + 40];
    DWORD n = GetTempPathA(kPathSize, temp);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (n > 0 && n < kPathSize) {
        wsprintfA(copy, "%s_un%lu.exe", temp, GetCurrentProcessId());
        wsprintfA(command, "\"%s\" /Z %lu %s", copy, GetCurrentProcessId(), U.ownPath);
        if (CopyFileA(U.ownPath, copy, FALSE) &&
            CreateProcessA(copy, command, nullptr, nullptr, FALSE, 0, nullptr, temp, &startup, &process)) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            return;
        }
    }
    ScheduleRemoval(U.ownPath);
}

// The temporary copy's work: the original goes as soon as its process has ended, then its
// folders when empty up to the install folder, and this copy at the next restart. `arguments`
// are the original's process id and path; a file that is no copy of this one stays.
int DeleteOriginal(const char* arguments) {
    DWORD id = 0;
    for (; *arguments >= '0' && *arguments <= '9'; ++arguments) id = id * 10 + DWORD(*arguments - '0');
    while (*arguments == ' ') ++arguments;
    lstrcpynA(U.path, arguments, kPathSize);
    HANDLE original = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (original) {
        WaitForSingleObject(original, 600000);  // its result message may wait for the user
        CloseHandle(original);
    }
    HANDLE file = FileOpenRead(U.path);
    uint32_t size = file != INVALID_HANDLE_VALUE ? FileSize(file) : 0;
    FileClose(&file);
    if (size != U.log.size + uint32_t(U.log.data - U.file)) return ExitDamaged;
    for (int tries = 0; tries < 100 && GetFileAttributesA(U.path) != INVALID_FILE_ATTRIBUTES; ++tries) {
        SetFileAttributesA(U.path, FILE_ATTRIBUTE_NORMAL);
        if (DeleteFileA(U.path)) break;
        Sleep(100);
    }
    for (int depth = InstallFolderDepth(&U.log); CutLastPart(U.path) && RemoveFolder(U.path) && depth > 0;
         --depth) {
    }
    ScheduleAtRestart(nullptr, U.ownPath);
    return ExitRemoved;
}

// -- the whole run -------------------------------------------------------------------------

const char* SkipBlanks(const char* s) {
    while (*s == ' ' || *s == '\t') ++s;
    return s;
}

int Uninstall(const char* arguments) {
    LogStatus status = LoadOwnLog();
    arguments = SkipBlanks(arguments);
    bool option = arguments[0] == '/' || arguments[0] == '-';
    char letter = option ? char(arguments[1] | 0x20) : 0;
    if (letter == 'z') return status == LogOk ? DeleteOriginal(SkipBlanks(arguments + 2)) : ExitDamaged;
    U.silent = letter == 'x';
    // A file without a completed log is sound: its installation was cancelled or failed, or was
    // the first of several joining one uninstaller. It holds nothing to remove, and says so.
    if (status == LogIncomplete) {
        if (!U.silent) Ask(UninstallNothing, MB_OK | MB_ICONINFORMATION);
        return ExitNothingLogged;
    }
    if (status != LogOk) {
        if (!U.silent) Ask(UninstallDamaged, MB_OK | MB_ICONERROR);
        return ExitDamaged;
    }
    if (!U.silent) {
        if (Ask(UninstallQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) return ExitCancelled;
        ShowProgress();
    }
    // Newest installation first.
    uint32_t* groups = nullptr;
    if (!BufferAlloc(&groups, U.log.groupCount * 4)) return ExitDamaged;
    uint32_t at = U.log.firstGroup;
    LogGroup group;
    for (uint32_t i = 0; i < U.log.groupCount; ++i) {
        groups[i] = at;
        ReadLogGroup(&U.log, at, &group, &at);
    }
    for (uint32_t i = U.log.groupCount; i-- > 0;) {
        ReadLogGroup(&U.log, groups[i], &group, &at);
        RemoveShortcuts(group);
        RemoveFiles(group);
        RemoveRecords(group);
    }
    BufferFree(&groups);
    RemoveStaleTemporaries(&U.stale, U.ownPath, false);
    RemoveOwnFile();
    ScheduleEmptiedFolders();
    if (!U.silent) {
        DestroyWindow(U.progress);
        U.progress = nullptr;
        Ask(U.restart    ? UninstallRestart
            : U.leftOver ? UninstallLeftOver
                         : UninstallDone,
            MB_OK | MB_ICONINFORMATION);
    }
    return U.restart ? ExitRestart : ExitRemoved;
}

const char* ArgumentsOf(const char* commandLine) {
    const char* s = commandLine;
    if (*s == '"') {
        for (++s; *s && *s != '"'; ++s) {
        }
        if (*s) ++s;
    } else {
        while (*s && *s != ' ' && *s != '\t') ++s;
    }
    return s;
}

}  // namespace

extern "C" void WinMainCRTStartup() {
    RestrictLibrarySearch();
    Run.isNT = !(GetVersion() & 0x80000000);
    int code = Uninstall(ArgumentsOf(GetCommandLineA()));
    BufferFree(&U.file);
    BufferFree(&Pending.data);
    ExitProcess(UINT(code));
}
