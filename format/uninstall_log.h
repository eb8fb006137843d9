// Reading an uninstaller's log: the records that follow the uninstaller's image in its own file.
// Pure code without Windows, so that damaged logs can be fuzzed on the host. Every count, length
// and string is checked against the bytes given before anything is handed out.
#pragma once

#include <stdint.h>

#include "format/install_data.h"

static const uint32_t kLogStringMax = 259;  // longest folder, name, key or value text accepted

// A counted string inside the log (not terminated).
struct LogText {
    const char* text;
    uint16_t length;
};

// One installation's part of the log: offsets into the log bytes (0 = absent).
struct LogGroup {
    uint32_t files;  // first file record
    uint32_t fileCount;
    uint32_t shortcuts;  // first shortcut record
    uint32_t shortcutCount;
    uint32_t states;      // first LoggedFileState (one per file record), 0 = none
    uint32_t records;     // first record after the shortcut section (UninstallRecords)
    uint32_t recordsEnd;  // the group's closing record
};

struct UninstallLogView {
    const uint8_t* data;  // the bytes after the image, to the end of the file
    uint32_t size;
    uint32_t texts;  // payload of the LogUninstallerTexts record, 0 = none
    uint32_t textsLength;
    uint32_t groupCount;  // completed installations
    uint32_t firstGroup;  // offset of the first group's file section
};

enum LogStatus {
    LogOk = 0,
    LogDamaged = 1,     // a record leaves the file, a section does not hold what it counts, ...
    LogIncomplete = 2,  // well formed, but no installation completed its log
};

// Checks the whole log: the records built with the install data (ended by a LogEnd with flags 0,
// or by the first file section written over it), then groups of a file section, an optional
// shortcut section and other records, each ended by the next group's file section (written over
// its closing record) or, for the last one, by a LogEnd with flags 2 that ends the file.
LogStatus ReadUninstallLog(const uint8_t* data, uint32_t size, UninstallLogView* view);

// The group at `offset` (view->firstGroup, then each returned `next`); the view must be LogOk.
void ReadLogGroup(const UninstallLogView* view, uint32_t offset, LogGroup* group, uint32_t* next);

// One file record at `*at`, moving `*at` past it.
void ReadFileRecord(const UninstallLogView* view, uint32_t* at, LogText* folder, LogText* name,
                    uint8_t* attributes);

// One shortcut record at `*at`, moving `*at` past it.
void ReadShortcutRecord(const UninstallLogView* view, uint32_t* at, uint8_t* depth, LogText* folder,
                        LogText* actual, LogText* name);

// The record at `*at` (before `end`): its id and payload; moves `*at` to the next one.
void ReadLogRecord(const UninstallLogView* view, uint32_t* at, uint16_t* id, uint32_t* payload,
                   uint32_t* length);

// Text `index` of the texts record; false when there is none.
bool UninstallerTextAt(const UninstallLogView* view, int index, LogText* text);
uint8_t InstallFolderDepth(const UninstallLogView* view);

// True for the ids of UninstallRecordId.
bool IsRemovalRecord(uint16_t id);

// True when `payload` (`length` bytes) holds exactly the fields of removal record `id`, as
// ReadUninstallLog wants them.
bool RemovalRecordIsSound(const uint8_t* payload, uint32_t length, uint16_t id);

// Fields of a removal record (UninstallRecordId) at `payload`: the root of a registry record and
// its one to three strings into `texts`. Checked by ReadUninstallLog.
void ReadRemovalRecord(const UninstallLogView* view, uint32_t payload, uint16_t id, uint32_t* root,
                       LogText* texts);

// The "UninstallString" value for the uninstaller at `path`: the path itself, or the path in double
// quotes when it holds a space, since Windows starts an unquoted value by cutting it at the first
// space (a program planted at "C:\My.exe" would run instead). Into `out` (`size` bytes with the
// NUL); false when it does not fit.
bool FormatUninstallString(const char* path, char* out, uint32_t size);

// The path that an "UninstallString" value names, quoted or not (setups before the quoting wrote a
// path with a space bare): the value whole, or what stands between its quotes. Into `path`
// (`size` bytes with the NUL); false when it does not fit, or a quoted value has no closing quote
// or anything but blanks after it.
bool UninstallStringPath(const char* value, char* path, uint32_t size);

// The end of a PE image from its first `size` bytes (headers and section table): the end of the
// last section's raw data. 0 when the bytes are no PE image.
uint32_t PeImageEnd(const uint8_t* head, uint32_t size);

// The attribute certificate table (the signature) of a PE image, from its first `size` bytes.
struct PeCertificateTable {
    uint32_t entryAt;  // file offset of the security directory entry (u32 offset, u32 size)
    uint32_t offset;   // the table: one WIN_CERTIFICATE, whose u32 dwLength comes first
    uint32_t size;
};

// False when the image has no table, or one that is not eight-byte aligned.
bool FindCertificateTable(const uint8_t* head, uint32_t size, PeCertificateTable* table);

// Where the records of an uninstaller's file of `size` bytes begin: right after its image, or,
// when the image is signed (a certificate table lies in the file after the image), after the
// signature inside that table, at the next multiple of eight bytes: a verifier hashes whatever
// lies outside the table, so the records and logs of a signed uninstaller go inside it. 0 when
// the bytes are no PE image; past `size` when its sections claim more bytes than there are.
uint32_t UninstallerRecordsStart(const uint8_t* file, uint32_t size);
