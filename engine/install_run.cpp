#include "engine/install_run.h"

#include <string.h>

#include "container/block_loader.h"
#include "container/data_stream.h"
#include "container/decode_ahead.h"
#include "container/download.h"
#include "base/files.h"
#include "container/hooks.h"
#include "container/streams.h"
#include "engine/delta_patch.h"
#include "engine/destinations.h"
#include "engine/earlier_install.h"
#include "engine/file_table.h"
#include "engine/placement.h"
#include "engine/programs.h"
#include "engine/registration.h"
#include "engine/run_journal.h"
#include "format/uninstall_log.h"
#include "model/language_pack.h"
#include "model/macros.h"
#include "model/messages.h"
#include "base/restart_schedule.h"
#include "base/run_failure.h"
#include "base/run_log.h"
#include "base/run_state.h"
#include "base/stale_temporaries.h"
#include "engine/folder_checks.h"

bool RunActive = false;
bool CancelLocked = false;
const uint8_t* WrittenUninstaller = nullptr;
bool PartFilesPending = false;
char PendingUninstaller[kPathSize];

namespace {

// The part files to download before the entries, in order; null-terminated once the run starts.
struct PartFileQueue {
    uint8_t** entries;
    uint32_t length;
    uint32_t next;          // the entry the next download step takes
    uint64_t queuedBytes;   // packed bytes of all of them, for the progress
    uint64_t fetchedBytes;  // of those fetched so far
};

// What one install run carries from step to step.
struct InstallRunState {
    uint8_t* nextEntry;  // the cursor over the current table
    int64_t index;       // of the entry taken last, -1 before the first
    PartFileQueue parts;
    // The folder (up to its last backslash) of the last file written: the files after it in the
    // same folder need no folder created, and walking the path costs several system calls per file.
    char* madeFolder;
    // The next entry whose stream may be handed to the helpers, and its index.
    uint8_t* aheadEntry;
    uint32_t aheadIndex;
};

InstallRunState Current = {nullptr, -1, {}, nullptr, nullptr, 0};

// One bit per entry of the table whose /L= line is written; null without a log, and before the run.
uint8_t* loggedLines = nullptr;

const char kTempSuffix[] = ".$$A";
// What an entry for another Windows never is: checked for use, a screen saver, registered or run.
const uint32_t kNotOnThisWindows = FileCheckInUse | FileScreenSaver | FileSelfRegister | FileRunStageMask |
                                   FileOpenAsDocument | FileWaitForExit | FileDeleteAfterRun |
                                   FileAskBeforeRun | FileRunAfterRestart;
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const DWORD kUninstallerWaitMs = 3000;

FileEntryHeader* Header(uint8_t* entry) { return reinterpret_cast<FileEntryHeader*>(entry); }

bool CanOpenForReading(const char* path) {
    HANDLE file = FileOpenRead(path);
    bool ok = file != INVALID_HANDLE_VALUE;
    FileClose(&file);
    return ok;
}

// RotSum of the existing file at `targetPath` when its length is the entry's; 0 otherwise.
uint32_t ExistingSum(const FileEntryHeader* h, const char* targetPath) {
    HANDLE file = FileOpenRead(targetPath);
    uint32_t sum = 0;
    if (file != INVALID_HANDLE_VALUE && FileSize(file) == h->length) sum = FileRotSum(file);
    FileClose(&file);
    return sum;
}

// True when `path` can only name a folder: it ends in a separator or a name of dots and spaces
// only, which Windows drops ("", "\\", "sub\\", "..").
bool EndsLikeFolder(const char* path) {
    int end = lstrlenA(path);
    while (end > 0 && (path[end - 1] == '.' || path[end - 1] == ' ')) --end;
    if (end == 0) return true;
    char last = *CharPrevA(path, path + end);
    return last == '\\' || last == '/' || last == ':';
}

// The base entry of a delta: DataEntry of the table of DataLanguage.
uint8_t* DeltaBase(const FileEntryHeader* h) { return EntryOfLanguage(h->dataLanguage, h->dataEntry); }

// Creates the folders of `targetPath` unless the previous file went into the same folder
// (`*madeFolder`, which it updates).
void MakeTargetFolder(char** madeFolder, const char* targetPath) {
    int length = int(NamePart(targetPath) - targetPath);
    if (*madeFolder && length == lstrlenA(*madeFolder) && memcmp(*madeFolder, targetPath, length) == 0)
        return;
    CreateFolderPath(targetPath);
    if (*madeFolder || BufferAlloc(madeFolder, kTargetPathSize))
        lstrcpynA(*madeFolder, targetPath, length + 1);
}

// Deletes the entry's temporary file, if it has one, and forgets its name.
void DiscardTempFile() {
    if (Run.TempPath[0]) DeleteFileA(Run.TempPath);
    Run.TempPath[0] = 0;
}

// Discards the entry's temporary file when it goes out of scope, unless the content was kept.
struct TempFileGuard {
    bool kept;
    ~TempFileGuard() {
        if (!kept) DiscardTempFile();
    }
};

// The download phase: one part file per step.
bool DownloadStep(PartFileQueue* parts, bool* continueWithEntries) {
    *continueWithEntries = false;
    uint8_t* entry = parts->entries ? parts->entries[parts->next] : nullptr;
    if (entry) {
        ++parts->next;
        if (GetText(TextsProgress, 2)[0]) Hooks.currentFile(EntryString(entry, FileStringPath));
        uint64_t queued = parts->queuedBytes;
        int from = queued ? int(double(parts->fetchedBytes) * 100.0 / double(queued)) : 0;
        parts->fetchedBytes += Header(entry)->packedLength;
        int to = queued ? int(double(parts->fetchedBytes) * 100.0 / double(queued)) : 100;
        HANDLE part = DownloadPart(entry, from, to);
        if (part == INVALID_HANDLE_VALUE) return false;
        FileClose(&part);
        return true;
    }
    ClearRunError();
    PartFilesPending = false;
    Hooks.partFilesFetched();
    Hooks.progress(0);
    *continueWithEntries = true;
    return true;
}

// Whether the entry's file is one stream of the data, decoded whole into it.
bool ContentIsOneStream(const FileEntryHeader* h) {
    const uint32_t otherContent =
        FileSourceReference | FileFolderOnly | FileCopyFromSource | FileInPartFile | FileKeepExisting;
    return !(h->flags & otherContent) && !(h->kind & (FileKindDelta | FileKindUninstaller)) &&
           AppliesToThisWindows(h);
}

// Hands the streams of the entries from `entry` (the one at the run's index) on to the helper
// threads, as far as they have room: they decode while this thread writes the files before them.
void DecodeComingStreams(InstallRunState* run, uint8_t* entry) {
    if (run->aheadIndex < uint32_t(run->index)) {
        run->aheadIndex = uint32_t(run->index);
        run->aheadEntry = entry;
    }
    for (; run->aheadIndex < CurrentFiles.count;
         ++run->aheadIndex, run->aheadEntry = NextEntry(run->aheadEntry)) {
        const FileEntryHeader* h = Header(run->aheadEntry);
        if (!ContentIsOneStream(h)) continue;
        int queued = DecodeAhead(h->dataOffset, h->packedLength, h->length);
        if (queued == AheadOff) run->aheadIndex = CurrentFiles.count;
        if (queued == AheadFull || queued == AheadOff) return;
    }
}

// Decodes a stored stream (from a part file or the data stream) into `output`, at most `limit`
// bytes of it (a longer stream leaves the count above the limit). A stream of the data that a
// helper has decoded already is only written.
int DecodeStream(uint8_t* entry, HANDLE part, HANDLE output, uint32_t limit, uint32_t* count, uint32_t* sum) {
    const FileEntryHeader* h = Header(entry);
    int result =
        part == INVALID_HANDLE_VALUE ? WriteDecodedAhead(h->dataOffset, limit, output, count, sum) : -1;
    if (result < 0) {
        if (part == INVALID_HANDLE_VALUE) {
            int status = SeekData(h->dataOffset);
            if (status != 0) {
                Fail(status);
                return -1;
            }
        }
        HANDLE input = part != INVALID_HANDLE_VALUE ? part : DataStream.handle;
        result = DecompressToFile(output, &input, h->packedLength, limit, count, sum);
    }
    if (result != StreamOk) {
        if (!RunCancelled) {
            const char* name = EntryString(entry, FileStringPath);
            Fail(StreamStatus(result, name, name));
        }
        return -1;
    }
    return 0;
}

// The content of a delta entry's base into TempPath (closed afterwards): decoded from the data or
// the base's part file (whose fetch takes the first half of the progress left), or copied from
// beside the setup. False: stop.
bool ProduceDeltaBase(uint8_t* entry, HANDLE* output, HANDLE* basePart, int* from, int to) {
    uint8_t* base = DeltaBase(Header(entry));
    if (!base) {
        Fail(MsgInvalidData, EntryString(entry, FileStringPath));
        return false;
    }
    const FileEntryHeader* b = Header(base);
    if (b->flags & FileCopyFromSource) {
        // The base lies beside the setup under its own name, which need not be the delta's.
        FileClose(output);
        return CopyFromSourceFolder(Run.TempPath, EntryString(base, FileStringPath));
    }
    if (b->flags & FileInPartFile) {
        int mid = *from + (to - *from) / 2;
        *basePart = DownloadPart(base, *from, mid);
        if (*basePart == INVALID_HANDLE_VALUE) return false;
        *from = mid;
    }
    uint32_t count, sum;
    if (DecodeStream(base, *basePart, *output, b->length, &count, &sum) != 0) return false;
    FileClose(basePart);
    FileClose(output);
    return (count == b->length && sum == b->checksum) || ConfirmChecksumMismatch(Run.TargetPath);
}

// Produces the new content of the entry in TempPath (just created, open as `output`): copied from
// beside the setup, the uninstaller image with its records, or a decoded stream. False = stop
// (RunError set, or cancel). With `placed`, an intact decoded stream takes the name TargetPath
// through its handle when no file has that name (true in *placed, and TempPath is gone).
bool ProduceContent(uint8_t* entry, uint16_t kind, int from, int to, HANDLE output, bool* placed) {
    FileEntryHeader* h = Header(entry);
    // Every stop deletes the temporary file; its guard comes first, so that it runs after the
    // file guards have closed the handles.
    TempFileGuard temp = {false};
    ScopedFile out = {output}, ownPart = {INVALID_HANDLE_VALUE}, basePart = {INVALID_HANDLE_VALUE};

    if (h->flags & FileCopyFromSource) {
        FileClose(&out.handle);
        temp.kept = CopyFromSourceFolder(Run.TempPath, EntryString(entry, FileStringPath));
        return temp.kept;
    }
    if (h->flags & FileInPartFile) {
        int mid = from + (to - from) / 2;
        ownPart.handle = DownloadPart(entry, from, mid);
        if (ownPart.handle == INVALID_HANDLE_VALUE) return false;
        from = mid;
    }

    if (kind & FileKindDelta) {
        // The base's content first, then the delta turns it into this entry's file.
        temp.kept = ProduceDeltaBase(entry, &out.handle, &basePart.handle, &from, to) &&
                    ApplyDelta(entry, Run.TempPath, from, to, ownPart.handle);
        return temp.kept;
    }
    uint32_t count = 0, sum = 0;
    if (kind & FileKindUninstaller) {
        uint32_t image = Data.uninstallerImage ? Data.uninstallerImageSize : 0;
        if (image) {
            int written = FileWriteExact(out.handle, Data.uninstallerImage, image);
            if (written != FileOk) {
                Fail(written == FileShortWrite ? MsgDiskFull : MsgCannotWrite, Run.TempPath);
                return false;
            }
        }
        // The records are not verified. Length may count the whole file or the records alone
        // (both readings of the entry occur), so the records are held to Length itself: either
        // reading passes, and a runaway stream still stops there and is asked about.
        uint32_t limit = h->length;
        if (DecodeStream(entry, ownPart.handle, out.handle, limit, &count, nullptr) != 0) return false;
        FileClose(&out.handle);
        FileClose(&ownPart.handle);
        temp.kept = count <= limit || ConfirmChecksumMismatch(Run.TargetPath);
        return temp.kept;
    }
    if (Data.setupOptions & SetupProgressByBytes) FileProgress = {unsigned(from), unsigned(to), h->length};
    int decoded = DecodeStream(entry, ownPart.handle, out.handle, h->length, &count, &sum);
    FileProgress.length = 0;
    if (decoded != 0) return false;
    if (h->flags & FileHasFileTimes) SetFileTimesFromEntry(out.handle, entry);
    bool intact = count == h->length && sum == h->checksum;
    if (placed && intact) *placed = PlaceOpenFile(out.handle, Run.TargetPath);
    FileClose(&out.handle);
    FileClose(&ownPart.handle);
    temp.kept = intact || ConfirmChecksumMismatch(Run.TargetPath);
    return temp.kept;
}

// True when the file at `path` ends with the closing record of a finished uninstall log.
bool HasFinishedLog(const char* path) {
    HANDLE existing = FileOpenRead(path);
    DataBlockHeader last;
    bool finished = existing != INVALID_HANDLE_VALUE && FileSize(existing) >= sizeof last &&
                    FileSeek(existing, uint32_t(-int32_t(sizeof last)), FILE_END) &&
                    FileReadExact(existing, &last, sizeof last) == FileOk && last.id == BlockAreaRecord &&
                    (last.flags & BlockLogEnd);
    FileClose(&existing);
    return finished;
}

// Notes `targetPath` as where the uninstaller goes. False when an existing uninstaller with a
// finished log stays there (the log is appended to it).
bool PrepareUninstallerEntry(const char* targetPath) {
    lstrcpynA(Run.UninstallerPath, targetPath, kPathSize);
    lstrcpynA(Run.UninstallerFolder, targetPath, kPathSize);
    if (char* last = const_cast<char*>(LastBackslash(Run.UninstallerFolder))) last[1] = 0;
    if (!(CurrentPack->PackFlags & AppendToExistingLog)) return true;
    if (HasFinishedLog(targetPath)) return false;
    Run.UninstallerPath[0] = 0;
    return true;
}

// What follows a placed (or unchanged) entry: shared counts, fonts, registration, flags.
void AfterPlacement(uint8_t* entry, uint16_t kind, int to) {
    FileEntryHeader* h = Header(entry);
    Run.TempPath[0] = 0;
    // An uninstaller that waits for the end of the run is reported there, placed or not.
    bool waiting = (kind & FileKindUninstaller) && PendingUninstaller[0];
    if (kind & FileKindUninstaller) {
        if (h->kind != PlacementUnchanged && !waiting) WrittenUninstaller = entry;
        h->kind = PlacementNone;
    }
    // A deferred entry's line comes when it is placed, at the end of the run.
    if (loggedLines && !waiting && h->kind != PlacementDeferred) LogFileLine(entry, uint32_t(Current.index));
    bool placed = h->kind == PlacementReplaced || h->kind == PlacementCreated ||
                  h->kind == PlacementUnchanged || h->kind == PlacementRestartPending;
    if (h->folderKind != FolderInstallRelative && (h->flags & FileCountShared) && placed)
        CountSharedUse(Run.TargetPath);
    if (h->folderKind == FolderFonts && (h->kind == PlacementReplaced || h->kind == PlacementCreated))
        InstallJournaledFont(&Journal, Run.TargetPath);
    if ((h->flags & FileSelfRegister) &&
        ((Run.RegisterUnchanged && h->kind == PlacementUnchanged) || h->kind == PlacementReplaced ||
         h->kind == PlacementCreated || h->kind == PlacementRestartPending))
        RegisterComponent(entry, Run.TargetPath, Run.TempPath);
    if (h->flags & FileScreenSaver) Run.ScreenSaverEntry = entry;
    if (h->flags & FileLockCancel) CancelLocked = true;
    Hooks.progress(to);
}

// The target cannot take the entry's file (a folder has its name, or the replace failed):
// NotPlaced, MsgAccessDenied naming the target, and the temporary file, if any, deleted. False.
bool RefusePlacement(FileEntryHeader* h) {
    h->kind = PlacementNotPlaced;
    Fail(MsgAccessDenied, Run.TargetPath);
    DiscardTempFile();
    return false;
}

// Places TempPath by the placement rules: deferred to the end of the run, replaced at the restart
// when in use, or committed now. False = stop (RunError set, TempPath deleted).
bool PlaceTempFile(uint8_t* entry, uint32_t index, bool inUse) {
    FileEntryHeader* h = Header(entry);
    DWORD targetAttributes = GetFileAttributesA(Run.TargetPath);
    // A folder of the target's name is never taken for a file in use to be replaced at the restart.
    if (targetAttributes != INVALID_FILE_ATTRIBUTES && (targetAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return RefusePlacement(h);
    if (h->folderKind == FolderFonts && CanOpenForReading(Run.TargetPath)) {
        UninstallFont(Run.TargetPath);
        JournalAdd(&Journal, JournalFontRemoved, Run.TargetPath);
        inUse = IsFileLocked(Run.TargetPath);
    }
    if (h->folderKind == FolderSharedSystem || (h->flags & FileSelfRegister)) {
        if (!SetPendingPath(index, Run.TempPath)) {
            Fail(MsgNoMemory);
            DiscardTempFile();
            return false;
        }
        h->kind = PlacementDeferred;
    } else {
        if (!inUse) {
            CommitFile(entry, Run.TempPath, Run.TargetPath, targetAttributes);
        } else if (ScheduleReplacement(&Journal, Run.TargetPath, Run.TempPath)) {
            Run.RestartNeeded = RestartPendingFiles;
            h->kind = PlacementRestartPending;
        } else {
            h->kind = PlacementNotPlaced;
        }
        if (h->kind == PlacementNotPlaced) return RefusePlacement(h);
        if (h->options & OptionMakeReadOnly)
            SetReadOnly(h->kind == PlacementRestartPending ? Run.TempPath : Run.TargetPath, true);
    }
    if (Failure.RunError != 0) {
        DiscardTempFile();
        return false;
    }
    return true;
}

// The entry phase: one entry per step.
bool EntryStep(InstallRunState* run) {
    Run.TempPath[0] = 0;
    uint32_t count = CurrentFiles.count;
    for (;;) {
        uint32_t from = count ? uint32_t((run->index + 1) * 100 / count) : 0;
        run->index++;
        if (run->index >= int64_t(count)) return false;
        uint8_t* entry = run->nextEntry;
        run->nextEntry = NextEntry(run->nextEntry);
        DecodeComingStreams(run, entry);
        FileEntryHeader* h = Header(entry);
        uint16_t kind = h->kind;
        h->kind = PlacementNone;

        bool inUse = ResolveDestination(entry);
        if (!Run.TargetPath[0]) continue;
        if ((kind & FileKindUninstaller) && !PrepareUninstallerEntry(Run.TargetPath)) continue;
        int to = int((run->index * 100 + 100) / count);

        if ((h->flags & FileSourceReference) || !AppliesToThisWindows(h)) {
            Hooks.progress(to);
            return true;
        }
        if (h->flags & FileFolderOnly) {
            CreateFolderPath(Run.TargetPath);
            Hooks.progress(to);
            return true;
        }
        bool write;
        if ((h->flags & FileKeepExisting) && CanOpenForReading(Run.TargetPath))
            write = false;
        else if (inUse)
            write = ExistingSum(h, Run.TargetPath) != h->checksum;
        else
            write = true;
        ClearRunError();
        if (!write) {
            h->kind = PlacementUnchanged;
            AfterPlacement(entry, kind, to);
            return true;
        }
        // A file cannot be placed where a folder is named, and the folder is never taken for a
        // file in use to be replaced at the restart. A name that can only be a folder's stops
        // here; an existing folder of the name is found before anything is placed.
        if (EndsLikeFolder(Run.TargetPath)) return RefusePlacement(h);
        if (GetText(TextsProgress, 2)[0]) Hooks.currentFile(Run.TargetPath);
        MakeTargetFolder(&run->madeFolder, Run.TargetPath);
        HANDLE output;
        if (!MakeTemporaryName(Run.TargetPath, kTempSuffix, Run.TempPath, &output)) {
            Fail(MsgCannotCreate, Run.TargetPath);
            Run.TempPath[0] = 0;
            return false;
        }
        if (output == INVALID_HANDLE_VALUE) {
            Fail(MsgCannotCreate, Run.TempPath);
            Run.TempPath[0] = 0;
            return false;
        }
        // A new file that no rule holds back takes its name as soon as it is written; the target
        // is looked up only when one is there (looking up a name that is not there costs a scan
        // of its folder).
        bool placeAtOnce = !inUse && h->folderKind != FolderFonts && h->folderKind != FolderSharedSystem &&
                           !(h->flags & FileSelfRegister);
        bool placed = false;
        if (!ProduceContent(entry, kind, int(from), to, output, placeAtOnce ? &placed : nullptr))
            return false;
        if ((kind & FileKindUninstaller) && (Data.setupOptions & SetupRollback) &&
            !(CurrentPack->PackFlags & AppendToExistingLog)) {
            // The earlier uninstaller with its log stays until this run has succeeded and the
            // new one holds its own log.
            lstrcpynA(PendingUninstaller, Run.TempPath, kPathSize);
        } else if (placed) {
            h->kind = PlacementCreated;
            if (!JournalAdd(&Journal, JournalFileMade, Run.TargetPath)) return false;
            if (h->options & OptionMakeReadOnly) SetReadOnly(Run.TargetPath, true);
        } else if (!PlaceTempFile(entry, uint32_t(run->index), inUse)) {
            return false;
        }
        AfterPlacement(entry, kind, to);
        return true;
    }
}

}  // namespace

bool MakeTemporaryName(const char* path, const char* suffix, char* out, HANDLE* created) {
    int length = lstrlenA(path);
    const char* dot = strrchr(NamePart(path), '.');
    int cut = dot ? int(dot - path) : length;
    if (cut + lstrlenA(suffix) >= kPathSize) return false;
    lstrcpynA(out, path, cut + 1);
    lstrcatA(out, suffix);
    char* last = out + lstrlenA(out) - 1;
    for (;;) {
        if (created) {
            // Made only where no file is: finding a free name and creating it are one call. On NT
            // the handle may also rename the file into place (Windows 9x knows no DELETE access).
            DWORD access = GENERIC_WRITE | (Run.isNT ? DELETE : 0);
            *created = CreateFileA(out, access, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            DWORD error = GetLastError();
            if (*created != INVALID_HANDLE_VALUE ||
                (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS))
                return true;
        } else if (!CanOpenForReading(out)) {
            return true;
        }
        if (*last == 'Z') return false;
        ++*last;
    }
}

void SetFileTimesFromEntry(HANDLE file, const uint8_t* entry) {
    const FileEntryHeader* h = EntryHeader(entry);
    uint32_t offset = sizeof(FileEntryHeader);
    if (h->flags & (FileCompareVersion | FileCompareLanguage)) offset += sizeof(VersionBlock);
    StoredFileTimes times;
    CopyMemory(&times, entry + offset, sizeof times);
    SetFileTime(file, reinterpret_cast<const FILETIME*>(times.creation),
                reinterpret_cast<const FILETIME*>(times.lastAccess),
                reinterpret_cast<const FILETIME*>(times.lastWrite));
}

void QueuePartFile(uint8_t* entry) {
    PartFileQueue& parts = Current.parts;
    if (!parts.entries) {
        uint32_t room = CurrentFiles.count * 2 + 2;
        if (!BufferAllocZeroed(&parts.entries, room * sizeof(uint8_t*))) return;
        parts.length = 0;
        parts.queuedBytes = 0;
    }
    for (uint32_t i = 0; i < parts.length; ++i)
        if (parts.entries[i] == entry) return;
    if (parts.length + 1 >= CurrentFiles.count * 2 + 2) return;
    parts.entries[parts.length++] = entry;
    parts.queuedBytes += Header(entry)->packedLength;
}

void ReleasePartFileQueue() {
    BufferFree(&Current.parts.entries);
    Current.parts.length = Current.parts.next = 0;
}

bool PrepareInstallRun() {
    Current.nextEntry = CurrentFiles.firstEntry;
    Current.index = -1;
    Current.aheadEntry = CurrentFiles.firstEntry;
    Current.aheadIndex = 0;
    BufferFree(&Current.madeFolder);
    ClearRunError();
    RunCancelled = false;
    WrittenUninstaller = nullptr;
    if (!CheckRequiredPath()) {
        Fail(MsgRequiredMissing);
        return false;
    }
    RequiredPathChecked = true;
    if (!FolderChecksDone) {
        int status = CheckFolder();
        if (status != 0) {
            Fail(status);
            return false;
        }
        int problems = CheckSpaceAndUse();
        if (problems & NotEnoughSpace) {
            Fail(MsgNoSpace);
            return false;
        }
        if (problems & FileInUse) {
            Fail(MsgFileInUse);
            return false;
        }
        FolderChecksDone = true;
    }
    if (RunLogOpen() && !loggedLines && BufferAllocZeroed(&loggedLines, CurrentFiles.count / 8 + 1))
        LogRunHeader();
    if (Data.setupOptions & SetupRollback) RemoveStaleTemporaryFiles();
    if (Data.layout && (Data.layout->flags & LayoutRemoveOtherLanguages)) RemoveOtherLanguageInstalls();
    ReadEarlierInstallation();

    PartFilesPending = false;
    uint8_t* entry = CurrentFiles.firstEntry;
    for (uint32_t i = 0; i < CurrentFiles.count; ++i, entry = NextEntry(entry)) {
        FileEntryHeader* h = Header(entry);
        if ((h->flags & (FileSourceReference | FileFolderOnly)) || (h->kind & FileKindUninstaller)) continue;
        if (!AppliesToThisWindows(h)) {
            h->flags &= ~kNotOnThisWindows;
            continue;
        }
        bool inUse = ResolveDestination(entry);
        if ((h->flags & FileKeepExisting) && CanOpenForReading(Run.TargetPath)) continue;
        if (!Run.TargetPath[0]) continue;
        if (inUse) {
            uint32_t sum = ExistingSum(h, Run.TargetPath);
            if (sum != 0 && sum == h->checksum) continue;
        }
        if ((h->flags & (FileCompareVersion | FileCompareLanguage)) &&
            !CheckExistingVersion(entry, Run.TargetPath)) {
            h->flags |= FileKeepExisting;
            continue;
        }
        if (h->flags & FileInPartFile) {
            PartFilesPending = true;
            QueuePartFile(entry);
            if (h->kind & FileKindDelta) {
                uint8_t* base = DeltaBase(h);
                if (base && (EntryHeader(base)->flags & FileInPartFile)) QueuePartFile(base);
            }
        }
    }
    if (PartFilesPending) {
        PartFileQueue& parts = Current.parts;
        if (parts.entries) {
            parts.entries[parts.length] = nullptr;
            parts.next = 0;
            parts.fetchedBytes = 0;
        } else {
            PartFilesPending = false;
        }
    }
    if (!OpenDataStream()) return false;
    RunActive = true;
    return true;
}

bool InstallRunStep() {
    if (PartFilesPending) {
        bool continueWithEntries = false;
        bool more = DownloadStep(&Current.parts, &continueWithEntries);
        if (!continueWithEntries) return more;
    }
    return EntryStep(&Current);
}

void AbortInstallRun() {
    CloseDataStream();
    CloseDownloadConnection();
    DiscardPendingFiles();
    RollBackInstallRun();
    RunActive = false;
    RunCancelled = false;
}

void RollBackInstallRun() {
    if (!UndoJournal(&Journal)) return;
    // The entries keep their placements, for the log's account of how far the run got.
    WrittenUninstaller = nullptr;
    Run.RestartNeeded = RestartNone;
}

void DiscardPendingFiles() {
    for (uint32_t i = 0; i < CurrentFiles.count; ++i) DropPendingPath(i, true);
    ReleasePendingPaths();
    DiscardPendingUninstaller();
}

void DiscardPendingUninstaller() {
    if (PendingUninstaller[0]) DeleteFileA(PendingUninstaller);
    PendingUninstaller[0] = 0;
}

void PlacePendingUninstaller() {
    const char* target = Run.UninstallerPath;
    // A log cut short (a full disk) would leave no working uninstaller: the earlier one stays.
    if (!PendingUninstaller[0] || !target[0] || !HasFinishedLog(PendingUninstaller))
        return DiscardPendingUninstaller();
    // One rename replaces it; an uninstaller in use is replaced at the restart by the file that
    // already holds its log.
    SetReadOnly(target, false);
    bool placed = ReplaceTarget(PendingUninstaller, target);
    if (!placed && ScheduleAtRestart(target, PendingUninstaller)) {
        Run.RestartNeeded = RestartPendingFiles;
        placed = true;
    }
    if (placed) PendingUninstaller[0] = 0;
    DiscardPendingUninstaller();
}

void RemoveStaleTemporaryFiles() {
    StaleScan scan = {};
    uint8_t* entry = CurrentFiles.firstEntry;
    for (uint32_t i = 0; i < CurrentFiles.count; ++i, entry = NextEntry(entry)) {
        if (Header(entry)->flags & (FileSourceReference | FileFolderOnly)) continue;
        ResolveDestination(entry);
        if (Run.TargetPath[0]) RemoveStaleTemporaries(&scan, Run.TargetPath, true);
    }
}

void LogRunHeader() {
    const char* name = CurrentPack && CurrentPack->LanguageName ? CurrentPack->LanguageName : "";
    LogLine("language: %d %s", Run.currentLanguage, name);
    LogLine("folder: %s", Run.currentFolder);
}

void LogFileLine(const uint8_t* entry, uint32_t index) {
    uint8_t bit = uint8_t(1u << (index & 7));
    if (loggedLines && (loggedLines[index >> 3] & bit)) return;
    const char* result = "not installed";
    uint16_t kind = EntryHeader(entry)->kind;
    switch (kind) {
        case PlacementCreated:
            result = "installed";
            break;
        case PlacementReplaced:
            result = "replaced";
            break;
        case PlacementUnchanged:
            result = "kept";
            break;
        case PlacementRestartPending:
            result = "replaced at restart";
            break;
        case PlacementNotPlaced:
            result = "failed";
            break;
    }
    // Written by this run (with or without its log, the run failed or not), or an existing one
    // the log was appended to.
    if (kind == PlacementNone &&
        (entry == WrittenUninstaller || (Failure.RunError == 0 && Run.UninstallerPath[0] &&
                                         !lstrcmpiA(Run.TargetPath, Run.UninstallerPath))))
        result = "uninstaller";
    LogLine("file: %s: %s", result, Run.TargetPath[0] ? Run.TargetPath : EntryString(entry, FileStringPath));
    if (loggedLines) loggedLines[index >> 3] |= bit;
}

void LogRemainingFileLines() {
    if (!loggedLines) LogRunHeader();
    uint8_t* entry = CurrentFiles.firstEntry;
    for (uint32_t i = 0; i < CurrentFiles.count; ++i, entry = NextEntry(entry)) {
        ResolveDestination(entry);
        LogFileLine(entry, i);
    }
    BufferFree(&loggedLines);
}

bool UninstallKeyPath(char* path, const char* title) {
    if (!title || !title[0] || lstrlenA(title) >= kTargetPathSize - int(sizeof kUninstallKey)) return false;
    lstrcpyA(path, kUninstallKey);
    lstrcatA(path, title);
    return true;
}

bool RegisteredUninstaller(const char* title, char* program) {
    char keyPath[kTargetPathSize];
    if (!UninstallKeyPath(keyPath, title)) return false;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS &&
        RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char value[360] = {};
    DWORD size = sizeof value - 1;
    LONG status =
        RegQueryValueExA(key, "UninstallString", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    // Quoted when its path holds a space; bare from setups that did not quote it.
    return status == ERROR_SUCCESS && UninstallStringPath(value, program, kPathSize) &&
           CanOpenForReading(program);
}

void RemoveOtherLanguageInstalls() {
    for (int language = 0; language < Data.languageCount; ++language) {
        if (language == Run.currentLanguage) continue;
        const LanguageSlot& slot = Data.slots[language];
        FileTableView table;
        SelectFileTable(slot.fileTable, slot.fileTableSize, &table);
        if (table.count == 0 || !(EntryHeader(table.firstEntry)->kind & FileKindUninstaller)) continue;
        char program[kPathSize];
        if (!RegisteredUninstaller(slot.pack.Title, program) || !RunProgram(program, "/X", true)) continue;
        DWORD start = GetTickCount();
        MSG msg;
        while (GetTickCount() - start < kUninstallerWaitMs) {
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
            if (DeleteFileA(program)) break;
        }
    }
}
