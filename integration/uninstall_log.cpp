#include "integration/uninstall_log.h"

#include "container/block_loader.h"
#include "base/files.h"
#include "engine/destinations.h"
#include "engine/file_table.h"
#include "engine/install_run.h"
#include "engine/placement.h"
#include "format/uninstall_log.h"
#include "integration/shortcuts.h"
#include "model/language_pack.h"
#include "base/run_state.h"

namespace {

void WriteHeader(HANDLE log, uint16_t id, uint16_t flags, uint32_t length) {
    DataBlockHeader header = {id, flags, length};
    FileWriteExact(log, &header, sizeof header);
}

void WriteCount(HANDLE log, uint32_t count) { FileWriteExact(log, &count, sizeof count); }

uint8_t RecordAttributes(const FileEntryHeader* h) {
    uint8_t bits = 0;
    // A per-user setup keeps no count, so its uninstaller must not lower another product's.
    if ((h->flags & FileCountShared) && h->folderKind != FolderInstallRelative &&
        !(Data.setupOptions & SetupPerUser))
        bits |= RecordSharedCount;
    if (h->folderKind == FolderFonts) bits |= RecordFontFile;
    if ((h->flags & FileSelfRegister) && !(h->options & (OptionRegisterByImport | OptionRegisterTypeLibrary)))
        bits |= RecordRegistered;
    if (h->flags & FileCheckInUse) bits |= RecordInUseChecked;
    return bits;
}

bool Recorded(const FileEntryHeader* h) {
    if (h->flags & FileNoUninstall) return false;
    return h->kind == PlacementReplaced || h->kind == PlacementCreated ||
           h->kind == PlacementRestartPending || h->kind == PlacementUnchanged;
}

// Resolves the entry's destination into TargetPath; true when the file section records it: a
// folder entry (`*folderOnly`), or a file this run placed or kept that the log is to remove.
bool LoggedTarget(uint8_t* entry, bool* folderOnly) {
    const FileEntryHeader* h = EntryHeader(entry);
    ResolveDestination(entry);
    *folderOnly = (h->flags & FileFolderOnly) != 0;
    return Run.TargetPath[0] && (*folderOnly || Recorded(h));
}

// The length and RotSum of each file of the file section, in its order, so that an upgrade can
// tell a file the user changed since: the entry's content, also for a file found in place and
// kept (which then counts as changed when it is not that content); a file copied from beside the
// setup, whose content the install data does not hold, is read.
void WriteFileStates(HANDLE log) {
    if (!(Data.setupOptions & SetupUpgrade)) return;
    uint32_t start = BeginLogSection(log, LogFileStates), count = 0;
    uint8_t* entry = CurrentFiles.firstEntry;
    for (uint32_t i = 0; i < CurrentFiles.count; ++i, entry = NextEntry(entry)) {
        const FileEntryHeader* h = EntryHeader(entry);
        bool folderOnly;
        if (!LoggedTarget(entry, &folderOnly)) continue;
        LoggedFileState state = {h->length, h->checksum};
        if (folderOnly) {
            state = {0, 0};
        } else if (h->flags & FileCopyFromSource) {
            ScopedFile file = {FileOpenRead(Run.TargetPath)};
            state = {FileSize(file.handle), FileRotSum(file.handle)};
        }
        FileWriteExact(log, &state, sizeof state);
        ++count;
    }
    EndLogSection(log, start, LogFileStates, count);
}

// The uninstaller in the system's list of programs: "DisplayName" and "UninstallString" (in
// quotes when the path holds a space), stored without their terminating NUL. A per-user setup
// registers for its user only, even when run by an administrator.
void RegisterUninstaller() {
    const char* title = CurrentPack->Title;
    char keyPath[kTargetPathSize];
    char command[kPathSize + 2];
    if (!(CurrentPack->PackFlags & RegisterUninstall) || !UninstallKeyPath(keyPath, title) ||
        !FormatUninstallString(Run.UninstallerPath, command, sizeof command))
        return;
    HKEY key;
    if (((Data.setupOptions & SetupPerUser) ||
         RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                         nullptr, &key, nullptr) != ERROR_SUCCESS) &&
        RegCreateKeyA(HKEY_CURRENT_USER, keyPath, &key) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(title), lstrlenA(title));
    RegSetValueExA(key, "UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                   lstrlenA(command));
    RegCloseKey(key);
}

}  // namespace

void WriteLogString(HANDLE log, const char* text) {
    uint16_t length = uint16_t(lstrlenA(text));
    FileWriteExact(log, &length, sizeof length);
    if (length) FileWriteExact(log, text, length);
}

void WriteFileRecord(HANDLE log, uint8_t attributes) {
    char folder[kTargetPathSize];
    const char* path = Run.TargetPath;
    int base = lstrlenA(Run.UninstallerFolder);
    bool below = base > 0 && lstrlenA(path) >= base &&
                 CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, path, base, Run.UninstallerFolder,
                                base) == CSTR_EQUAL;
    const char* rest = below ? path + base : path;
    const char* last = LastBackslash(rest);
    int slash = last ? int(last - rest) : -1;
    // ".", ".\sub\path" below the uninstaller's folder; otherwise the absolute folder.
    int at = 0;
    if (below) {
        folder[at++] = '.';
        if (slash >= 0) folder[at++] = '\\';
    }
    if (slash > 0) {
        CopyMemory(folder + at, rest, slash);
        at += slash;
    }
    folder[at] = 0;
    WriteLogString(log, folder);
    WriteLogString(log, rest + slash + 1);
    FileWriteExact(log, &attributes, 1);
}

uint32_t BeginLogSection(HANDLE log, uint16_t id) {
    uint32_t start = FileTell(log);
    WriteHeader(log, id, 0, 0);
    WriteCount(log, 0);
    return start;
}

void EndLogSection(HANDLE log, uint32_t start, uint16_t id, uint32_t count) {
    uint32_t end = FileTell(log);
    FileSeek(log, start, FILE_BEGIN);
    WriteHeader(log, id, 0, end - start - sizeof(DataBlockHeader));
    WriteCount(log, count);
    FileSeek(log, 0, FILE_END);
}

void WriteUninstallLog(const char* path) {
    HANDLE log = FileOpenReadWrite(path);
    // The file section is written over the closing record that ends the file: a file too short
    // to hold one is no uninstaller this run wrote, and gets no log.
    if (log != INVALID_HANDLE_VALUE && FileSize(log) < sizeof(DataBlockHeader)) FileClose(&log);
    if (log == INVALID_HANDLE_VALUE) {
        CreateShortcuts(log);
        RegisterUninstaller();
        return;
    }
    // A signed uninstaller image (block 5183) keeps the records and logs of its file inside its
    // certificate table, after the signature, so that the signature stays valid: the table grows
    // with the log. Only in a file this run wrote from that image: a log appended to an earlier
    // file (an add-on's, or one kept unchanged) goes after its table.
    PeCertificateTable table;
    bool isSigned = (WrittenUninstaller || PendingUninstaller[0]) &&
                    FindCertificateTable(Data.uninstallerImage, Data.uninstallerImageSize, &table);
    FileSeek(log, 0, FILE_END);
    uint32_t start = FileTell(log) - sizeof(DataBlockHeader);
    WriteCount(log, 0);
    uint32_t count = 0;
    uint8_t* entry = CurrentFiles.firstEntry;
    for (uint32_t i = 0; i < CurrentFiles.count; ++i, entry = NextEntry(entry)) {
        bool folderOnly;
        if (!LoggedTarget(entry, &folderOnly)) continue;
        WriteFileRecord(log, folderOnly ? 0 : RecordAttributes(EntryHeader(entry)));
        ++count;
    }
    EndLogSection(log, start, LogFileSection, count);

    CreateShortcuts(log);
    WriteFileStates(log);
    RegisterUninstaller();
    const LanguageSlot& slot = Data.slots[Run.currentLanguage];
    if (slot.uninstallRecords && slot.uninstallRecordsSize)
        FileWriteExact(log, slot.uninstallRecords, slot.uninstallRecordsSize);
    if (isSigned) {
        // A padding record keeps the table a multiple of eight bytes long with the closing record.
        struct {
            DataBlockHeader header;
            uint8_t zeros[8];
        } padding = {{LogPadding, 0, (0u - (FileTell(log) + 2 * sizeof(DataBlockHeader))) & 7}, {}};
        FileWriteExact(log, &padding, sizeof padding.header + padding.header.length);
    }
    WriteHeader(log, LogEnd, BlockLogEnd, 0);
    if (isSigned) {
        // The security directory's size and the WIN_CERTIFICATE's dwLength: to the end of the file.
        uint32_t length = FileTell(log) - table.offset;
        uint32_t fields[2] = {table.entryAt + 4, table.offset};
        for (uint32_t at : fields) {
            FileSeek(log, at, FILE_BEGIN);
            FileWriteExact(log, &length, sizeof length);
        }
    }
    FileClose(&log);
}
