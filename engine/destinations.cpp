/*
 * Computes into Run.TargetPath where an entry of the file table will be written.
 * ResolveDestination starts from the install folder. A source reference gets the folder of the
 * source path; the two relative kinds and the install-relative kind keep the entry's whole path
 * under a base folder; every other kind puts the entry's bare name into a folder chosen by
 * folderKind. For shared-system and font entries it also reports whether the target is in use, and
 * SharedFileFolder asks the version library for the shared folder. ResolveFileReference looks a
 * text up among the current table's paths before falling back to macro expansion.
 */
#include "engine/destinations.h"

#include <windows.h>
#include <shlobj.h>

#include "base/files.h"
#include "engine/file_table.h"
#include "model/macros.h"
#include "base/run_state.h"
#include "base/system_libraries.h"

namespace {

const DWORD kSharedFileFlag = 0x0001;  // VFFF_ISSHAREDFILE
const DWORD kFileInUse = 0x0004;       // VFF_FILEINUSE

// The shared-file folder that the system proposes for `name`; the system folder otherwise.
// True when the system reports the existing file in use.
bool SharedFileFolder(const char* name, char* folder) {
    // The system folder is written first so that it stays the answer when the version function is
    // missing or proposes no folder.
    GetSystemDirectoryA(folder, kPathSize);
    LoadSystemFunctions(LibVersion);
    if (!System.verFindFile) return false;
    char windows[kPathSize], application[kPathSize], current[kPathSize], destination[kPathSize];
    GetWindowsDirectoryA(windows, kPathSize);
    lstrcpynA(application, Run.currentFolder, kPathSize);
    // The application folder is passed without a trailing backslash.
    RemoveBackslash(application);
    UINT currentLength = kPathSize, destinationLength = kPathSize;
    current[0] = destination[0] = 0;
    // The name is only read (the headers at hand declare it writable).
    DWORD result = System.verFindFile(kSharedFileFlag, const_cast<char*>(name), windows, application, current,
                                      &currentLength, destination, &destinationLength);
    // An empty proposal leaves the system folder in place.
    if (destination[0]) lstrcpynA(folder, destination, kPathSize);
    return (result & kFileInUse) != 0;
}

// Appends `part` to TargetPath after a backslash; cut cleanly when it does not fit.
void AppendToTarget(const char* part) {
    AddBackslash(Run.TargetPath);
    int used = lstrlenA(Run.TargetPath);
    // lstrcpynA counts the terminator, so the part is cut to fit the room left after `used`
    // characters.
    lstrcpynA(Run.TargetPath + used, part, kTargetPathSize - used);
}

}  // namespace

const char* NamePart(const char* path) {
    const char* last = LastBackslash(path);
    return last ? last + 1 : path;
}

bool ResolveDestination(const uint8_t* entry) {
    const FileEntryHeader* h = EntryHeader(entry);
    const char* path = EntryString(entry, FileStringPath);
    const char* name = NamePart(path);
    // TargetPath holds the install folder from here on; the font fallback below copies it.
    lstrcpynA(Run.TargetPath, Run.currentFolder, kTargetPathSize);

    // Example: source path D:\setup\s.exe with entry path data\a.txt gives D:\setup\data\a.txt.
    // Such an entry is never reported in use.
    if (h->flags & FileSourceReference) {
        lstrcpynA(Run.TargetPath, Run.sourcePath, kTargetPathSize);
        char* cut = const_cast<char*>(NamePart(Run.TargetPath));
        *cut = 0;
        lstrcpynA(cut, path, kTargetPathSize - int(cut - Run.TargetPath));
        return false;
    }

    char folder[kPathSize];
    bool inUse = false;
    switch (h->folderKind) {
        case FolderInstallRelative:
            AppendToTarget(path);
            return false;
        case FolderWindows:
            GetWindowsDirectoryA(folder, kPathSize);
            break;
        case FolderSharedSystem:
            inUse = SharedFileFolder(name, folder);
            break;
        case FolderFonts:
            if (!GetShellFolder(folder, CSIDL_FONTS)) lstrcpynA(folder, Run.TargetPath, kPathSize);
            break;
        case FolderInstall:
            lstrcpynA(folder, Run.currentFolder, kPathSize);
            break;
        case FolderDesktop:
            if (!GetShellFolder(folder, CSIDL_DESKTOPDIRECTORY))
                lstrcpynA(folder, Run.currentFolder, kPathSize);
            break;
        case FolderCommonDesktop:
            if (!GetShellFolder(folder, CSIDL_COMMON_DESKTOPDIRECTORY))
                lstrcpynA(folder, Run.currentFolder, kPathSize);
            break;
        case FolderTemp:
            GetTempPathA(kPathSize, folder);
            break;
        case FolderFromString9:
            // The folder comes from the entry's string 9 with its macros expanded.
            ExpandMacros(folder, EntryString(entry, FileStringFolder), kPathSize);
            break;
        // These kinds keep the entry's whole relative path under the shell folder, like
        // FolderInstallRelative.
        case FolderDocumentsRelative:
        case FolderAppDataRelative:
            if (!GetShellFolder(folder,
                                h->folderKind == FolderDocumentsRelative ? CSIDL_PERSONAL : CSIDL_APPDATA))
                lstrcpynA(folder, Run.currentFolder, kPathSize);
            lstrcpynA(Run.TargetPath, folder, kTargetPathSize);
            AppendToTarget(path);
            return false;
        // Unknown kinds fall back to the install folder.
        default:
            lstrcpynA(folder, Run.currentFolder, kPathSize);
            break;
    }
    lstrcpynA(Run.TargetPath, folder, kTargetPathSize);
    // Only the name after the last backslash is kept, so subfolders in the entry's path are
    // dropped for these kinds.
    AppendToTarget(name);
    // In use when the version library says so or the file cannot be opened for writing.
    if (h->folderKind == FolderSharedSystem) return inUse || IsFileLocked(Run.TargetPath);
    if (h->folderKind == FolderFonts) return IsFileLocked(Run.TargetPath);
    return false;
}

void ResolveFileReference(const char* text) {
    uint8_t* entry = CurrentFiles.firstEntry;
    // Linear search; the first entry whose path matches, ignoring case, wins.
    for (uint32_t i = 0; i < CurrentFiles.count; ++i, entry = NextEntry(entry)) {
        if (lstrcmpiA(EntryString(entry, FileStringPath), text) == 0) {
            ResolveDestination(entry);
            return;
        }
    }
    // With no match, the text itself, expanded, becomes the target.
    ExpandMacros(Run.TargetPath, text, kPathSize);
}
