/*
 * Checks the install folder before files are written. CheckFolder normalizes Run.currentFolder,
 * offers to create it and leaves a trailing backslash. CheckFolderUnattended adds a write probe,
 * the required-path check and CheckSpaceAndUse, whose bits ReportSpaceAndUse turns into messages.
 * RequiredPathChecked skips the required-path search once it has passed, FolderChecksDone marks a
 * completed check, and WriteProtectedFound is reset by each space check. CheckSpaceAndUse resolves
 * every counted entry's destination, so it leaves Run.TargetPath changed and marks fonts that
 * already exist FileNoUninstall.
 */
#include "engine/folder_checks.h"

#include "container/block_loader.h"
#include "engine/destinations.h"
#include "engine/file_table.h"
#include "engine/run_journal.h"
#include "model/language_pack.h"
#include "model/macros.h"
#include "model/messages.h"
#include "base/run_failure.h"
#include "base/files.h"
#include "base/run_state.h"
#include "base/system_libraries.h"

bool RequiredPathChecked = false;
bool FolderChecksDone = false;
bool WriteProtectedFound = false;

namespace {

// Returned by CheckFolder when the user declines to create the folder.
const int kDeclined = -1;

// Entering changes the process's current folder, and later relative paths depend on it.
bool CanEnter(const char* folder) { return SetCurrentDirectoryA(folder) != 0; }

// Creates one folder (recorded for the rollback) and enters it.
bool MakeFolder(const char* folder) {
    // The journal records the folder only after it was created, so a rollback removes only folders
    // made here.
    return CreateDirectoryA(folder, nullptr) && JournalAdd(&Journal, JournalFolderMade, folder) &&
           CanEnter(folder);
}

// Example: 5000 with a unit of 4096 gives 8192; a unit of 0 leaves the value as it is.
uint64_t RoundUp(uint64_t value, uint64_t unit) { return unit ? (value + unit - 1) / unit * unit : value; }

}  // namespace

bool CheckRequiredPath() {
    // With no layout or no required path there is nothing to find.
    if (RequiredPathChecked || !Data.layout || !Data.layout->requiredPath) return true;
    char pattern[kPathSize];
    ExpandMacros(pattern, LayoutString(Data.layout->requiredPath), kPathSize);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    // The expanded pattern passes when anything matches it.
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

int CheckFolder() {
    char* folder = Run.currentFolder;
    RemoveBackslash(folder);
    if (!folder[0]) return MsgFolderUnusable;
    char full[kPathSize];
    DWORD length = GetFullPathNameA(folder, kPathSize, full, nullptr);
    // The full path is taken only when it fits.
    if (length > 0 && length < DWORD(kPathSize)) lstrcpynA(folder, full, kPathSize);
    if (!CanEnter(folder)) {
        const char* question = GetText(TextsMessages, MsgCreateFolder);
        // An empty question text means no prompt, which counts as Yes.
        if (question[0] && ShowMessage(MsgCreateFolder, question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return kDeclined;
        AddBackslash(folder);
        // With presetFlag the folder is accepted without being created or entered.
        if (Data.presetFlag) return 0;
        CreateFolderPath(folder);
        RemoveBackslash(folder);
        if (!CanEnter(folder)) return MsgFolderUnusable;
    }
    AddBackslash(folder);
    return 0;
}

namespace {

bool IsSlash(char c) { return c == '\\' || c == '/'; }

// X:\... or \\server\share\...
bool IsFullPath(const char* path) {
    // Example: C:\x and \\srv\s pass; C:x and x\y do not. OR-ing 0x20 lowercases the drive letter.
    if (IsSlash(path[0])) return IsSlash(path[1]);
    char letter = char(path[0] | 0x20);
    return letter >= 'a' && letter <= 'z' && path[1] == ':' && IsSlash(path[2]);
}

// An existing folder can be entered and still refuse new files (read-only media or rights).
// `folder` ends with a backslash. GetTempFileName is no help: Wine's returns a name even when it
// could not create the file.
bool TakesNewFiles(const char* folder) {
    char probe[kPathSize + 16];
    // Up to 4 probe names are derived from the process id; only a name that is already taken moves
    // on to the next.
    for (DWORD n = 0; n < 4; ++n) {
        wsprintfA(probe, "%s~tvr%lX.tmp", folder, GetCurrentProcessId() + n);
        HANDLE file =
            CreateFileA(probe, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            DeleteFileA(probe);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return true;  // names taken by files left there before: the folder did take files
}

}  // namespace

int CheckFolderUnattended() {
    // CheckFolder gives 0, 5, or -1 for a creation declined (the quiet answer is Yes).
    int status = IsFullPath(Run.currentFolder) ? CheckFolder() : int(MsgFolderUnusable);
    // The write probe is skipped with presetFlag.
    if (status != 0 || (!Data.presetFlag && !TakesNewFiles(Run.currentFolder))) {
        ShowMessage(MsgFolderUnusable, nullptr, MB_OK | MB_ICONINFORMATION);
        return MsgFolderUnusable;
    }
    if (!CheckRequiredPath()) {
        ShowMessage(MsgRequiredMissing, nullptr, MB_OK | MB_ICONINFORMATION);
        return MsgRequiredMissing;
    }
    // Set only after the check has passed, so a failed search runs again next time.
    RequiredPathChecked = true;
    return ReportSpaceAndUse(CheckSpaceAndUse());
}

int ReportSpaceAndUse(int problems) {
    // Low space stops only if the user answers No.
    if ((problems & NotEnoughSpace) && ShowMessage(MsgNoSpace, nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return MsgNoSpace;
    // A file in use always stops the check.
    if (problems & FileInUse) {
        char text[kStatusTextSize];
        FormatStatusText(text, MsgFileInUse);
        ShowMessage(MsgFileInUse, text, MB_OK | MB_ICONQUESTION);
        return MsgFileInUse;
    }
    // Reached only when neither problem stopped the check.
    FolderChecksDone = true;
    return 0;
}

uint32_t GetFreeSpace(const char* path, uint32_t* clusterKb) {
    // Free space is given in KB. clusterKb defaults to 1, for the case where the drive cannot be
    // asked.
    if (clusterKb) *clusterKb = 1;
    if (!path || !path[0]) return kFreeSpaceUnknown;
    char root[kPathSize];
    lstrcpynA(root, path, kPathSize);
    // Example: C:\apps\x becomes C:\.
    if (root[0] && root[1] == ':' && root[2] == '\\') root[3] = 0;
    bool unc = root[0] == '\\' && root[1] == '\\';

    uint32_t result = kFreeSpaceUnknown;
    LoadSystemFunctions(LibKernel);
    if (System.getDiskFreeSpaceEx) {
        // The extended call gets a UNC root with a trailing backslash and a drive as X: without
        // one.
        if (unc)
            AddBackslash(root);
        else
            RemoveBackslash(root);
        ULARGE_INTEGER toCaller, total, totalFree;
        if (System.getDiskFreeSpaceEx(root, &toCaller, &total, &totalFree)) {
            // A HighPart under 1024 means fewer than 2^42 bytes, so the KB count fits in 32 bits.
            result = toCaller.HighPart < 1024 ? uint32_t(toCaller.QuadPart / 1024) : kFreeSpaceHuge;
            if (!clusterKb) return result;
        }
    }
    if (!unc && root[0] && root[1] == ':' && root[2] == 0) lstrcatA(root, "\\");
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, clusters;
    if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        return result;
    uint32_t clusterBytes = bytesPerSector * sectorsPerCluster;
    // Fallback in KB. Example: 4096-byte clusters with 1000 free give 16*1000/4 = 4000 KB.
    if (result == kFreeSpaceUnknown) result = uint32_t((uint64_t(clusterBytes / 256) * freeClusters) / 4);
    // Example: 512-byte clusters round up to 1 KB.
    if (clusterKb) *clusterKb = (clusterBytes + 1023) / 1024;
    return result;
}

void CreateFolderPath(const char* path) {
    char work[kPathSize];
    lstrcpynA(work, path, kPathSize);
    // Whatever follows the last backslash is dropped, so a path to a file creates only its
    // folders.
    if (char* last = const_cast<char*>(LastBackslash(work))) last[1] = 0;

    // Where the folders to create begin: after \\server\share\, after X:\, else the first \.
    int start = -1;
    if (work[0] == '\\' && work[1] == '\\') {
        int slashes = 0;
        for (int i = 2; work[i]; i = NextIndex(work, i)) {
            if (work[i] == '\\' && ++slashes == 2) {
                start = i + 1;
                break;
            }
        }
    } else if (work[0] && work[1] == ':' && work[2] == '\\') {
        start = 3;
    } else {
        for (int i = 0; work[i]; i = NextIndex(work, i)) {
            if (work[i] == '\\') {
                start = i + 1;
                break;
            }
        }
    }
    // Paths with a backslash after the root are created level by level; otherwise a single folder
    // is made.
    bool backslashAfterRoot = false;
    for (int i = start; start >= 0 && work[i]; i = NextIndex(work, i))
        if (work[i] == '\\') backslashAfterRoot = true;
    if (backslashAfterRoot) {
        // Each prefix ending at a backslash is entered or created, and the walk stops at the first
        // that fails.
        for (int i = start; work[i]; i = NextIndex(work, i)) {
            if (work[i] != '\\') continue;
            work[i] = 0;
            bool ok = CanEnter(work) || MakeFolder(work);
            work[i] = '\\';
            if (!ok) return;
        }
    } else {
        RemoveBackslash(work);
        if (!CanEnter(work)) MakeFolder(work);
    }
}

int CheckSpaceAndUse() {
    uint32_t clusterKb = 1;
    uint32_t free = GetFreeSpace(Run.currentFolder, &clusterKb);
    // Sizes are rounded to whole clusters.
    uint64_t cluster = uint64_t(clusterKb) * 1024;
    uint64_t growth = 0, largest = 0;
    int result = 0;
    WriteProtectedFound = false;
    bool ignoreExisting = CurrentPack && (CurrentPack->PackFlags & SpaceIgnoresExisting);

    uint8_t* entry = CurrentFiles.firstEntry;
    for (uint32_t i = 0; i < CurrentFiles.count; ++i, entry = NextEntry(entry)) {
        FileEntryHeader* h = reinterpret_cast<FileEntryHeader*>(entry);
        // Source references, folder-only entries and entries for other Windows versions take no
        // space.
        if ((h->flags & (FileSourceReference | FileFolderOnly)) || !AppliesToThisWindows(h)) continue;
        uint64_t size = RoundUp(h->length, cluster);
        // The largest file is added once more at the end, on top of the growth.
        if (size > largest) largest = size;
        bool font = h->folderKind == FolderFonts;
        // With SpaceIgnoresExisting, ordinary entries count in full without looking at their
        // targets.
        if (ignoreExisting && !font && !(h->flags & FileCheckInUse)) {
            growth += size;
            continue;
        }
        bool inUse = ResolveDestination(entry);
        if (!Run.TargetPath[0]) continue;
        WIN32_FILE_ATTRIBUTE_DATA existing;
        // A target that does not exist counts in full.
        if (!GetFileAttributesExA(Run.TargetPath, GetFileExInfoStandard, &existing)) {
            growth += size;
            continue;
        }
        uint64_t existingSize =
            RoundUp((uint64_t(existing.nFileSizeHigh) << 32) | existing.nFileSizeLow, cluster);
        // Only growth beyond the existing file counts; a smaller replacement frees nothing in this
        // sum.
        if (size > existingSize) growth += size - existingSize;
        if (font) h->flags |= FileNoUninstall;  // a font that was there before stays at uninstall
        if ((existing.dwFileAttributes & FILE_ATTRIBUTE_READONLY) && !font) WriteProtectedFound = true;
        // Only the first file in use is named in the error detail.
        if ((h->flags & FileCheckInUse) && !(result & FileInUse) && (inUse || IsFileLocked(Run.TargetPath))) {
            result |= FileInUse;
            SetErrorDetail(Run.TargetPath);
        }
    }
    // Example: 10 MB of growth plus a 2 MB largest file gives 12288 KB, which fails when 12288 KB
    // or less is free. An unknown free space never fails.
    if (free != kFreeSpaceUnknown && (largest + growth) / 1024 >= free) result |= NotEnoughSpace;
    return result;
}
