#include "integration/uninstall_log.h"

#include "container/block_loader.h"
#include "base/files.h"
#include "engine/destinations.h"
#include "engine/file_table.h"
#include "engine/install_run.h"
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
    if ((h->flags & FileCountShared) && h->folderKind != FolderInstallRelative) bits |= RecordSharedCount;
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

// The uninstaller in the system's list of programs: "DisplayName" and "UninstallString" (in
// quotes when the path holds a space), stored without their terminating NUL.
void RegisterUninstaller() {
    const char* title = CurrentPack->Title;
    char keyPath[kTargetPathSize];
    char command[kPathSize + 2];
    if (!(CurrentPack->PackFlags & RegisterUninstall) || !UninstallKeyPath(keyPath, title) ||
        !FormatUninstallString(Run.UninstallerPath, command, sizeof command))
        return;
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS &&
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
    int slash = -1;
    for (int i = 0; rest[i]; ++i)
        if (rest[i] == '\\') slash = i;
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
    FileSeek(log, 0, FILE_END);
    uint32_t start = FileTell(log) - sizeof(DataBlockHeader);
    WriteCount(log, 0);
    uint32_t count = 0;
    uint8_t* entry = CurrentFiles.firstEntry;
    for (uint32_t i = 0; i < CurrentFiles.count; ++i, entry = NextEntry(entry)) {
        const FileEntryHeader* h = EntryHeader(entry);
        ResolveDestination(entry);
        if (!Run.TargetPath[0]) continue;
        bool folderOnly = (h->flags & FileFolderOnly) != 0;
        if (!folderOnly && !Recorded(h)) continue;
        WriteFileRecord(log, folderOnly ? 0 : RecordAttributes(h));
        ++count;
    }
    EndLogSection(log, start, LogFileSection, count);

    CreateShortcuts(log);
    RegisterUninstaller();
    const LanguageSlot& slot = Data.slots[Run.currentLanguage];
    if (slot.uninstallRecords && slot.uninstallRecordsSize)
        FileWriteExact(log, slot.uninstallRecords, slot.uninstallRecordsSize);
    WriteHeader(log, LogEnd, BlockLogEnd, 0);
    FileClose(&log);
}
