#include "integration/shortcuts.h"

#include <shlobj.h>

#include "base/files.h"
#include "engine/destinations.h"
#include "engine/file_table.h"
#include "integration/uninstall_log.h"
#include "model/macros.h"
#include "base/run_state.h"
#include "engine/folder_checks.h"

namespace {

// Defined here rather than taken from libuuid, which would bring its whole table of GUIDs.
const GUID kClsidShellLink = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID kIidShellLinkA = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID kIidPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

const char kQuickLaunch[] = "\\Microsoft\\Internet Explorer\\Quick Launch";

// A shell folder: its CSIDL per user and for all users, and how a folder part names it
// (`whole`: the keyword must be the whole folder part; otherwise a sub-path may follow).
struct ShellFolderKeyword {
    const char* keyword;
    uint8_t perUser, allUsers;
    bool whole;
};
const ShellFolderKeyword kKeywords[] = {
    {"#Start Menu#", CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU, false},
    {"#Startup#", CSIDL_STARTUP, CSIDL_COMMON_STARTUP, true},
    {"#QuickLaunch#", CSIDL_APPDATA, CSIDL_COMMON_APPDATA, true},
    {"#Desktop#", CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, false},
};
const int kQuickLaunchKeyword = 2;

// The extension of a path's last component (its last dot), or null.
char* Extension(char* path) {
    char* dot = nullptr;
    for (char* p = const_cast<char*>(NamePart(path)); *p; ++p)
        if (*p == '.') dot = p;
    return dot;
}

bool Append(char* path, const char* part) {
    int used = lstrlenA(path);
    if (used + lstrlenA(part) >= kPathSize) return false;
    lstrcpyA(path + used, part);
    return true;
}

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// The Quick Launch folder when the shell has no application-data folder: per user (only on 9x)
// the Windows folder's "Application Data", for all users the per-user folder's
// "All Users\Application Data"; the macros of those folders fall back exactly so. An
// application-data folder too short to cut gives "c:\" without the Quick Launch part.
bool QuickLaunchFallback(char* folder, bool allUsers) {
    if (!allUsers && Run.isNT) return false;
    ExpandMacros(folder, allUsers ? "#AllUsersAppData#" : "#AppData#", kPathSize);
    if (folder[0] == '#') return false;
    return lstrcmpA(folder, "c:\\") == 0 || Append(folder, kQuickLaunch);
}

void WriteByte(HANDLE log, uint8_t value) { FileWriteExact(log, &value, 1); }

}  // namespace

void IconFilePath(char* path, const char* name, uint32_t entryFlags) {
    path[0] = 0;
    if (!name[0]) return;
    if (entryFlags & FileSourceReference) {
        lstrcpynA(path, Run.sourcePath, kPathSize);
        *const_cast<char*>(NamePart(path)) = 0;
    } else {
        lstrcpynA(path, Run.currentFolder, kPathSize);
        AddBackslash(path);
    }
    if (!Append(path, name)) path[0] = 0;
}

HRESULT MakeShellLink(char* savedPath, const char* target, char* linkPath, const char* arguments,
                      const char* iconFile, int iconIndex, int showCommand) {
    if (savedPath) savedPath[0] = 0;
    IShellLinkA* link = nullptr;
    HRESULT result = CoCreateInstance(kClsidShellLink, nullptr, CLSCTX_INPROC_SERVER, kIidShellLinkA,
                                      reinterpret_cast<void**>(&link));
    if (FAILED(result)) return result;
    link->SetPath(target);
    char folder[kTargetPathSize];
    lstrcpynA(folder, target, kTargetPathSize);
    char* name = const_cast<char*>(NamePart(folder));
    if (name != folder) {
        name[-1] = 0;
        link->SetWorkingDirectory(folder);
    }
    if (arguments[0]) link->SetArguments(arguments);
    if (iconIndex != 0 || iconFile[0]) link->SetIconLocation(iconFile[0] ? iconFile : target, iconIndex);
    link->SetShowCmd(showCommand == 1   ? SW_SHOWMINNOACTIVE
                     : showCommand == 2 ? SW_SHOWMAXIMIZED
                                        : SW_SHOWNORMAL);

    bool named = false;
    IPersistFile* file = nullptr;
    result = link->QueryInterface(kIidPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(result)) {
        WCHAR wide[kPathSize];
        if (!MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, kPathSize)) wide[0] = 0;
        result = file->Save(wide, TRUE);
        LPOLESTR current = nullptr;
        if (SUCCEEDED(result) && SUCCEEDED(file->GetCurFile(&current)) && current) {
            char saved[kPathSize];
            if (!WideCharToMultiByte(CP_ACP, 0, current, -1, saved, kPathSize, nullptr, nullptr))
                saved[0] = 0;
            CoTaskMemFree(current);
            if (saved[0]) {
                named = true;
                // The shell may have written another kind of file, such as a ".pif" for a DOS
                // program: the name records what is really there.
                char* oldExtension = Extension(linkPath);
                char* newExtension = Extension(saved);
                if (oldExtension && newExtension && lstrlenA(newExtension) <= lstrlenA(oldExtension))
                    lstrcpyA(oldExtension, newExtension);
                if (savedPath) lstrcpyA(savedPath, saved);
            }
        }
        file->Release();
    }
    link->Release();
    char* extension = Extension(linkPath);
    if (!named && extension && !Exists(linkPath) && lstrcmpiA(extension, ".lnk") == 0) {
        lstrcpyA(extension, ".pif");
        if (!Exists(linkPath)) lstrcpyA(extension, ".lnk");
    }
    return result;
}

bool CreateShortcut(const char* target, const char* folderPart, const char* linkName, const char* arguments,
                    const char* iconFile, int iconIndex, int showCommand, bool allUsers, HANDLE logFile) {
    if (!Run.isNT) allUsers = false;  // 9x has no all-users folders
    const char* subPath = folderPart;
    int csidl = allUsers ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS;
    int keyword = -1;
    for (int k = 0; k < 4; ++k) {
        const ShellFolderKeyword& known = kKeywords[k];
        int length = lstrlenA(known.keyword);
        if (StartsWithIgnoringCase(folderPart, known.keyword) && (!known.whole || !folderPart[length])) {
            keyword = k;
            csidl = allUsers ? known.allUsers : known.perUser;
            subPath = folderPart + length;
            if (*subPath == '\\') ++subPath;
            break;
        }
    }

    char folder[kPathSize];
    if (!GetShellFolder(folder, csidl)) {
        // Other shell folders have no fallback: such a shortcut is skipped.
        if (keyword != kQuickLaunchKeyword || !QuickLaunchFallback(folder, allUsers)) return false;
    } else if (keyword == kQuickLaunchKeyword && !Append(folder, kQuickLaunch)) {
        return false;
    }
    if (subPath[0] && !(Append(folder, "\\") && Append(folder, subPath))) return false;
    RemoveBackslash(folder);
    if (!SetCurrentDirectoryA(folder)) {
        char path[kPathSize + 1];
        lstrcpyA(path, folder);
        lstrcatA(path, "\\");
        CreateFolderPath(path);
        if (!SetCurrentDirectoryA(folder)) return false;
    }

    char linkPath[kPathSize];
    lstrcpyA(linkPath, folder);
    if (!Append(linkPath, "\\") || !Append(linkPath, linkName)) return false;
    char saved[kPathSize];
    if (FAILED(MakeShellLink(saved, target, linkPath, arguments, iconFile, iconIndex, showCommand)))
        return false;
    if (logFile == INVALID_HANDLE_VALUE) return true;

    // Vista and later may store a link elsewhere than asked (a redirected or virtualised folder):
    // the uninstaller then needs the folder that really holds it.
    const char* fileName = NamePart(linkPath);
    int savedLength = lstrlenA(saved), nameLength = lstrlenA(fileName);
    if (Run.isNT6 && saved[0] && lstrcmpiA(saved, linkPath) != 0 && savedLength > lstrlenA(linkName) &&
        savedLength > nameLength && lstrcmpiA(saved + savedLength - nameLength, fileName) == 0) {
        saved[savedLength - nameLength - 1] = 0;
    } else {
        saved[0] = 0;
    }
    uint8_t depth = 0;
    for (const char* p = subPath; *p; p = CharNextA(p))
        if (*p == '\\') ++depth;
    WriteByte(logFile, depth);
    WriteLogString(logFile, folder);
    WriteLogString(logFile, saved);
    WriteLogString(logFile, fileName);
    return true;
}

void CreateShortcuts(HANDLE logFile) {
    bool logging = logFile != INVALID_HANDLE_VALUE;
    uint32_t start = 0, count = 0;
    bool started = false;
    char arguments[kTargetPathSize], icon[kPathSize], folderPart[kPathSize];
    uint8_t* entry = CurrentFiles.firstEntry;
    for (uint32_t i = 0; i < CurrentFiles.count; ++i, entry = NextEntry(entry)) {
        const FileEntryHeader* h = EntryHeader(entry);
        if (!AppliesToThisWindows(h)) continue;
        const char* menuName = EntryString(entry, FileStringShortcutName);
        const char* desktopName = EntryString(entry, FileStringDesktopName);
        if (!menuName[0] && !desktopName[0]) continue;
        ResolveDestination(entry);
        if (logging && !started) {
            start = BeginLogSection(logFile, LogShortcutSection);
            started = true;
        }
        HANDLE entryLog = (h->flags & FileNoUninstall) ? INVALID_HANDLE_VALUE : logFile;
        bool counted = entryLog != INVALID_HANDLE_VALUE;

        if (menuName[0]) {
            ExpandMacros(arguments, EntryString(entry, FileStringShortcutArguments), sizeof arguments);
            IconFilePath(icon, EntryString(entry, FileStringShortcutIcon), h->flags);
            // One shortcut per ';'-separated part; a trailing ';' ends the list, and an empty list
            // is one part (the programs folder itself).
            const char* part = EntryString(entry, FileStringShortcutFolders);
            for (;;) {
                const char* end = part;
                while (*end && *end != ';') ++end;
                int length = int(end - part) < kPathSize ? int(end - part) : kPathSize - 1;
                lstrcpynA(folderPart, part, length + 1);
                if (CreateShortcut(Run.TargetPath, folderPart, menuName, arguments, icon, h->iconIndex,
                                   h->options & OptionShortcutShowMask,
                                   (h->flags & FileShortcutAllUsers) != 0, entryLog) &&
                    counted)
                    ++count;
                if (!*end || !end[1]) break;
                part = end + 1;
            }
        }
        if (desktopName[0]) {
            ExpandMacros(arguments, EntryString(entry, FileStringDesktopArguments), sizeof arguments);
            IconFilePath(icon, EntryString(entry, FileStringDesktopIcon), h->flags);
            if (CreateShortcut(Run.TargetPath, "#Desktop#", desktopName, arguments, icon, 0,
                               (h->options & OptionDesktopShowMask) >> 2,
                               (h->flags & FileDesktopShortcutAllUsers) != 0, entryLog) &&
                counted)
                ++count;
        }
    }
    if (started) EndLogSection(logFile, start, LogShortcutSection, count);
}
