#include "engine/placement.h"

#include <stddef.h>

#include "base/files.h"
#include "base/restart_schedule.h"
#include "base/run_failure.h"
#include "base/run_state.h"
#include "base/system_libraries.h"
#include "container/block_loader.h"
#include "engine/destinations.h"
#include "engine/file_table.h"
#include "engine/registration.h"
#include "engine/run_journal.h"
#include "model/language_pack.h"
#include "model/macros.h"
#include "model/messages.h"

namespace {

// The temporary files of deferred entries, by entry number of the current table: made on the
// first deferral of a run, released when the run has placed or discarded them.
char** pendingPaths = nullptr;

const uint32_t kSumBufferSize = 16384;
const uint32_t kCompareSlice = 8192;
const int kQuestionSize = 2048;
const char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

FileEntryHeader* Header(uint8_t* entry) { return reinterpret_cast<FileEntryHeader*>(entry); }

// Asks a question of section 7 about `targetPath` with No as the default; true for Yes.
bool AskAboutTarget(unsigned index, const char* targetPath, char* buffer) {
    FormatStringText(buffer, kQuestionSize, GetText(TextsMessages, index), targetPath);
    return ShowMessage(index, buffer, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES;
}

bool SameContent(const char* targetPath, const char* tempPath, uint32_t length) {
    ScopedFile target = {FileOpenRead(targetPath)};
    if (target.handle == INVALID_HANDLE_VALUE || FileSize(target.handle) != length) return false;
    ScopedFile temp = {FileOpenRead(tempPath)};
    ScopedBuffer<uint8_t> buffer = {nullptr};
    if (temp.handle == INVALID_HANDLE_VALUE || !BufferAlloc(&buffer.data, 2 * kCompareSlice)) return false;
    for (uint32_t left = length; left > 0;) {
        uint32_t slice = left < kCompareSlice ? left : kCompareSlice;
        if (FileReadExact(target.handle, buffer.data, slice) != FileOk ||
            FileReadExact(temp.handle, buffer.data + kCompareSlice, slice) != FileOk ||
            memcmp(buffer.data, buffer.data + kCompareSlice, slice) != 0)
            return false;
        left -= slice;
    }
    return true;
}

bool IsAccessDenied(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    return GetLastError() == ERROR_ACCESS_DENIED;
}

// FILE_RENAME_INFORMATION with room for any target path in its NT form.
struct RenameInformation {
    BOOLEAN replaceIfExists;
    HANDLE rootDirectory;
    ULONG nameLength;  // in bytes
    WCHAR name[kTargetPathSize + 8];
};

bool CountsAsPlaced(uint16_t kind) {
    return kind == PlacementReplaced || kind == PlacementCreated || kind == PlacementUnchanged ||
           kind == PlacementRestartPending;
}

}  // namespace

// Puts the new file in place of the target without ever leaving neither: where the system can
// replace a file in one step the old target goes only when the new one takes its place.
// Windows 9x renames only onto a free name, so there the target goes first; a target that
// cannot be deleted (in use) stays, and the caller treats it as locked.
bool ReplaceTarget(const char* tempPath, const char* targetPath) {
    if (Run.isNT) return MoveFileExA(tempPath, targetPath, MOVEFILE_REPLACE_EXISTING) != 0;
    if (GetFileAttributesA(targetPath) != INVALID_FILE_ATTRIBUTES && !DeleteFileA(targetPath)) return false;
    return MoveFileA(tempPath, targetPath) != 0;
}

char* PendingPathOf(uint32_t index) { return pendingPaths ? pendingPaths[index] : nullptr; }

bool SetPendingPath(uint32_t index, const char* path) {
    char* copy = nullptr;
    if ((!pendingPaths && !BufferAllocZeroed(&pendingPaths, CurrentFiles.count * sizeof(char*))) ||
        !BufferAlloc(&copy, kPathSize))
        return false;
    lstrcpynA(copy, path, kPathSize);
    DropPendingPath(index, false);
    pendingPaths[index] = copy;
    return true;
}

void DropPendingPath(uint32_t index, bool deleteFile) {
    char* path = PendingPathOf(index);
    if (!path) return;
    if (deleteFile) DeleteFileA(path);
    BufferFree(&pendingPaths[index]);
}

void ReleasePendingPaths() { BufferFree(&pendingPaths); }

void SetReadOnly(const char* path, bool readOnly) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    attributes =
        readOnly ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    SetFileAttributesA(path, attributes);
}

uint32_t FileRotSum(HANDLE file) {
    uint8_t* buffer = nullptr;
    if (!BufferAlloc(&buffer, kSumBufferSize)) return 0;
    uint32_t sum = 0;
    for (uint32_t left = FileSize(file); left > 0;) {
        uint32_t slice = left < kSumBufferSize ? left : kSumBufferSize;
        if (FileReadExact(file, buffer, slice) != FileOk) break;
        sum = RotSumUpdate(sum, buffer, slice);
        left -= slice;
    }
    BufferFree(&buffer);
    return sum;
}

bool CheckExistingVersion(const uint8_t* entry, const char* targetPath) {
    const FileEntryHeader* h = EntryHeader(entry);
    if (!LoadSystemFunctions(LibVersion)) return true;
    char* text = nullptr;
    if (!BufferAlloc(&text, kQuestionSize)) return true;
    bool result = true;
    DWORD ignored = 0;
    DWORD size = System.getFileVersionInfoSize(targetPath, &ignored);
    uint8_t* block = nullptr;
    if (size && BufferAlloc(&block, size) && System.getFileVersionInfo(targetPath, 0, size, block)) {
        VersionBlock wanted;
        CopyMemory(&wanted, entry + sizeof(FileEntryHeader), sizeof wanted);
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        if ((h->flags & FileCompareVersion) &&
            System.verQueryValue(block, "\\", reinterpret_cast<void**>(&fixed), &length) && fixed &&
            length >= sizeof *fixed) {
            bool newer =
                fixed->dwFileVersionMS > wanted.versionHigh ||
                (fixed->dwFileVersionMS == wanted.versionHigh && fixed->dwFileVersionLS > wanted.versionLow);
            if (newer)
                result = GetText(TextsMessages, MsgNewerVersion)[0] &&
                         AskAboutTarget(MsgNewerVersion, targetPath, text);
        }
        WORD* translation = nullptr;
        if (result && (h->flags & FileCompareLanguage) &&
            System.verQueryValue(block, "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                                 &length) &&
            translation && length >= 2 && translation[0] != uint16_t(wanted.languageId)) {
            // An empty question keeps the existing file, like the version question.
            result = GetText(TextsMessages, MsgOtherLanguage)[0] &&
                     AskAboutTarget(MsgOtherLanguage, targetPath, text);
        }
    }
    BufferFree(&block);
    BufferFree(&text);
    return result;
}

bool ConfirmChecksumMismatch(const char* targetPath) {
    if (Run.AcceptChecksumErrors) return true;
    char* text = nullptr;
    if (BufferAlloc(&text, kQuestionSize)) {
        bool yes = AskAboutTarget(MsgDataErrorQuestion, targetPath, text);
        BufferFree(&text);
        if (yes) return true;
    }
    Fail(MsgChecksumError, targetPath);
    return false;
}

bool CopyFromSourceFolder(const char* tempPath, const char* name) {
    char source[kTargetPathSize];
    lstrcpynA(source, Run.sourcePath, kTargetPathSize);
    const char* last = LastBackslash(source);
    int cut = last ? int(last - source) + 1 : 0;
    lstrcpynA(source + cut, name, kTargetPathSize - cut);
    if (!CopyFileA(source, tempPath, FALSE)) {
        Fail(kRunErrorSystem, name);
        return false;
    }
    if (IsAccessDenied(tempPath)) SetReadOnly(tempPath, false);
    return true;
}

void HandleLockedTarget(uint8_t* entry, const char* tempPath, const char* targetPath) {
    FileEntryHeader* h = Header(entry);
    if (SameContent(targetPath, tempPath, h->length)) {
        DeleteFileA(tempPath);
        h->kind = PlacementReplaced;
        return;
    }
    if (ScheduleReplacement(&Journal, targetPath, tempPath)) {
        Run.RestartNeeded = RestartPendingFiles;
        h->kind = PlacementRestartPending;
    }
}

bool PlaceOpenFile(HANDLE file, const char* targetPath) {
    if (!Run.isNT || !LoadSystemFunctions(LibNt)) return false;
    WCHAR dosPath[kTargetPathSize];
    UNICODE_STRING ntPath;
    if (!MultiByteToWideChar(CP_ACP, 0, targetPath, -1, dosPath, kTargetPathSize) ||
        !System.rtlDosPathNameToNtPathName(dosPath, &ntPath, nullptr, nullptr))
        return false;
    // Without replaceIfExists a file already there keeps its name and the caller goes by the
    // placement rules instead.
    RenameInformation rename = {};
    bool placed = false;
    if (ntPath.Length <= sizeof rename.name) {
        rename.nameLength = ntPath.Length;
        CopyMemory(rename.name, ntPath.Buffer, ntPath.Length);
        IO_STATUS_BLOCK status;
        placed = System.ntSetInformationFile(file, &status, &rename,
                                             offsetof(RenameInformation, name) + ntPath.Length,
                                             FileRenameInformation) >= 0;
    }
    System.rtlFreeUnicodeString(&ntPath);
    return placed;
}

void CommitFile(uint8_t* entry, const char* tempPath, const char* targetPath, DWORD attributes) {
    FileEntryHeader* h = Header(entry);
    h->kind = PlacementNotPlaced;
    bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (existed && !KeepBackup(&Journal, targetPath, attributes)) return;
    // Read-only by its attribute: asking for write access would not tell for an administrator
    // under Wine, whose files map to Unix modes that root may write anyway.
    if (existed && (attributes & FILE_ATTRIBUTE_READONLY)) {
        // A read-only target: replaced, and read-only again afterwards. One that stays locked
        // even without the attribute is handled like a file in use.
        SetReadOnly(targetPath, false);
        if (!ReplaceTarget(tempPath, targetPath)) {
            if (GetFileAttributesA(targetPath) == INVALID_FILE_ATTRIBUTES) return;  // neither there
            ForgetBackup(&Journal, targetPath);
            HandleLockedTarget(entry, tempPath, targetPath);
            return;
        }
        SetReadOnly(targetPath, true);
        h->kind = PlacementReplaced;
        return;
    }
    if (!ReplaceTarget(tempPath, targetPath)) {
        // A target that is still there is in use; without one the file cannot be placed at all
        // (NotPlaced), and nothing that was on disk is gone.
        if (GetFileAttributesA(targetPath) != INVALID_FILE_ATTRIBUTES) {
            ForgetBackup(&Journal, targetPath);
            HandleLockedTarget(entry, tempPath, targetPath);
        }
        return;
    }
    h->kind = existed ? PlacementReplaced : PlacementCreated;
    if (!existed) JournalAdd(&Journal, JournalFileMade, targetPath);
}

void CommitPendingFiles() {
    uint8_t* entry = CurrentFiles.firstEntry;
    for (uint32_t i = 0; i < CurrentFiles.count; ++i, entry = NextEntry(entry)) {
        char* pending = PendingPathOf(i);
        if (!pending) continue;
        FileEntryHeader* h = Header(entry);
        if (Failure.RunError != 0) {  // the first failure stops the placing; the rest are discarded
            DropPendingPath(i, true);
            continue;
        }
        ResolveDestination(entry);
        const char* target = Run.TargetPath;
        if (!target[0]) {
            DropPendingPath(i, true);
            continue;
        }
        DWORD attributes = GetFileAttributesA(target);
        bool exists = attributes != INVALID_FILE_ATTRIBUTES;
        bool plainComponent = (h->flags & FileSelfRegister) &&
                              !(h->options & (OptionRegisterByImport | OptionRegisterTypeLibrary));
        if (exists && IsFileLocked(target)) {
            if (!ScheduleReplacement(&Journal, target, pending)) {
                Fail(MsgAccessDenied, target);
                DropPendingPath(i, true);
                continue;
            }
            Run.RestartNeeded = RestartPendingFiles;
            h->kind = PlacementRestartPending;
        } else {
            if (plainComponent) {
                CallRegistrationEntry(target, false);
                JournalAdd(&Journal, JournalUnregistered, target);
            }
            CommitFile(entry, pending, target, attributes);
            if (h->kind == PlacementNotPlaced) {
                Fail(MsgAccessDenied, target);
                if (plainComponent) CallRegistrationEntry(target, true);
                DropPendingPath(i, true);
                continue;
            }
        }
        if (h->options & OptionMakeReadOnly)
            SetReadOnly(h->kind == PlacementRestartPending ? pending : target, true);
        if (h->folderKind != FolderInstallRelative && (h->flags & FileCountShared) && CountsAsPlaced(h->kind))
            CountSharedUse(target);
        if (h->folderKind == FolderFonts && (h->kind == PlacementReplaced || h->kind == PlacementCreated))
            InstallJournaledFont(&Journal, target);
        if ((h->flags & FileSelfRegister) &&
            (h->kind == PlacementReplaced || h->kind == PlacementCreated ||
             h->kind == PlacementRestartPending) &&
            !RegisterComponent(entry, target, Run.TempPath)) {
            Fail(MsgAccessDenied, target);
            if (GetFileAttributesA(pending) != INVALID_FILE_ATTRIBUTES) DeleteFileA(pending);
        }
        // A file that waits for the restart keeps its temporary name; only the record goes.
        DropPendingPath(i, false);
    }
    ReleasePendingPaths();
}

void CountSharedUse(const char* targetPath, bool lower) {
    HKEY key;
    // The counts are the machine's; a per-user setup leaves them alone.
    if (Data.setupOptions & SetupPerUser) return;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    // The count is a 32-bit number; a longer value of another type keeps its first four bytes.
    uint8_t value[16] = {};
    DWORD size = sizeof value, type = REG_DWORD;
    DWORD count = 0;
    if (RegQueryValueExA(key, targetPath, nullptr, &type, value, &size) == ERROR_SUCCESS && size >= 4) {
        CopyMemory(&count, value, 4);
        if (size != 4) type = REG_DWORD;
    } else {
        type = REG_DWORD;
    }
    count += lower ? -1 : 1;
    if (lower && count == 0)
        RegDeleteValueA(key, targetPath);  // the value this run's raise had made
    else
        RegSetValueExA(key, targetPath, 0, type, reinterpret_cast<const BYTE*>(&count), 4);
    RegCloseKey(key);
    if (!lower) JournalAdd(&Journal, JournalSharedCount, targetPath);
}
