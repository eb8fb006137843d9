// The journal of an install run that can be rolled back: what the run changed on the machine,
// kept in memory, newest first. A run that succeeds commits it (the renames at the restart are
// scheduled, the backups of replaced files deleted); one that fails or is cancelled undoes it in
// reverse order. A journal that is not open records nothing, and everything goes as without it.
#pragma once

#include <windows.h>
#include <stdint.h>

enum JournalKind : uint8_t {
    JournalFolderMade,     // path: removed again when empty
    JournalFileMade,       // path: deleted
    JournalFileReplaced,   // path, its backup (and its attributes before): the backup takes its place
    JournalRestartRename,  // path, the file that replaces it at the restart: scheduled at the commit
    JournalSharedCount,    // path: its SharedDLLs count lowered again
    JournalFontAdded,      // path, the Fonts value its name had before: its font removed, the value back
    JournalFontRemoved,    // path: its font added again
    JournalRegistered,     // path: its component unregistered
    JournalUnregistered,   // path: its component registered again
};

struct JournalRecord;

struct RunJournal {
    JournalRecord* newest;
    bool open;        // set when rollback is asked for; cleared once the run is committed or undone
    uint32_t undone;  // changes undone so far (the finish page and the log report them)
};

// The journal of this program's run (open only with the SetupRollback option).
extern RunJournal Journal;

// Records a change. True when recorded or when the journal is not open; false without memory
// (RunError MsgNoMemory).
bool JournalAdd(RunJournal* journal, JournalKind kind, const char* path, const char* other = nullptr);

// Before the existing `target` is replaced: keeps its content under a backup name beside it
// (a hard link where the file system has them, else a copy) and records it with the target's
// `attributes`; a target in use gets none. False when no backup could be made (RunError set):
// the target must stay.
bool KeepBackup(RunJournal* journal, const char* target, DWORD attributes);

// `target` was not replaced after all: its backup, if the newest record holds one, goes with the
// record.
void ForgetBackup(RunJournal* journal, const char* target);

// Adds the font of `path` (InstallFont), recording first what the Fonts key held under its name.
void InstallJournaledFont(RunJournal* journal, const char* path);

// Replaces `target` by `file` at the next restart; with an open journal only once the run is
// committed. 1 when scheduled or recorded, 0 when refused.
int ScheduleReplacement(RunJournal* journal, const char* target, const char* file);

// The run succeeded: schedules the renames at the restart, then deletes the backups, and closes
// the journal. False when a rename cannot be scheduled (RunError MsgAccessDenied naming its
// target): the journal stays open, to be undone.
bool CommitJournal(RunJournal* journal);

// Undoes every recorded change, newest first, and closes the journal. False when it was not open.
bool UndoJournal(RunJournal* journal);
