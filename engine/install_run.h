// The install run: one file per step, driven by the wizard's page loop.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "base/run_state.h"

// Set while a run is active: the page loop then pumps messages without blocking and calls
// InstallRunStep between them.
extern bool RunActive;
extern bool CancelLocked;      // a LockCancel entry was placed: Cancel no longer stops the run
extern bool PartFilesPending;  // part files must be downloaded before the entries
// The uninstaller entry when this run wrote its file (its Kind is 0 afterwards, whatever the
// placement), else null; for the run's log.
extern const uint8_t* WrittenUninstaller;

// Checks, removes other-language installations, queues part files and opens the data. False
// (RunError set) when the run cannot start.
bool PrepareInstallRun();

// Performs one step; true: call again; false: the run is over (finished, failed or cancelled).
bool InstallRunStep();

// Ends a run early: closes the data and the download connection, discards deferred files and,
// with rollback, undoes what the run did.
void AbortInstallRun();

// With rollback: undoes what the run (and the folder checks before it) did, once; no restart is
// needed then. Nothing when the run's changes were committed or there is no rollback.
void RollBackInstallRun();

// Deletes the temporary files of deferred entries, and the uninstaller that waits for the end of
// the run.
void DiscardPendingFiles();

// With rollback, the uninstaller this run wrote waits under its temporary name (empty when none)
// until the run has succeeded: the log is appended to this file, then PlacePendingUninstaller
// puts it in place of UninstallerPath (at the restart when that file is in use).
extern char PendingUninstaller[kPathSize];
void PlacePendingUninstaller();
void DiscardPendingUninstaller();

// Deletes the temporary files that a killed run left beside the targets of the current table,
// except those that a rename at the next restart still needs.
void RemoveStaleTemporaryFiles();

// The /L= log's account of the files: the language and folder lines, written when the run
// starts; each entry's line, written when its placement is decided (`index` in the table, its
// destination in TargetPath; nothing when it has one); at the end, the lines not yet written.
void LogRunHeader();
void LogFileLine(const uint8_t* entry, uint32_t index);
void LogRemainingFileLines();

// The Uninstall key of a product title ("Software\Microsoft\Windows\CurrentVersion\Uninstall\"
// and the title) into `path` (520 characters). False when the title is empty or too long.
bool UninstallKeyPath(char* path, const char* title);

// The uninstaller that the Uninstall key of `title` names (under HKLM, else HKCU), into `program`
// (260 characters). False when there is no such key or its file cannot be read.
bool RegisteredUninstaller(const char* title, char* program);

// Runs the uninstallers of installations made with the other language packs.
void RemoveOtherLanguageInstalls();

// Adds an entry to the queue of part files to download first.
void QueuePartFile(uint8_t* entry);

// Releases the part-file queue (at shut-down).
void ReleasePartFileQueue();

// Writes into `out` (260 characters) `path` with the extension of its last component replaced by
// `suffix` (appended when it has none); while a file of that name exists, its last letter is
// raised. False when no name is free (bounded at "Z") or the name does not fit. With `created`,
// the file is created at the free name (write access, no sharing) and its handle returned there:
// INVALID_HANDLE_VALUE (with the result true) when it could not be created for another reason.
bool MakeTemporaryName(const char* path, const char* suffix, char* out, HANDLE* created = nullptr);

// Sets the three FileTimes of the entry on an open file.
void SetFileTimesFromEntry(HANDLE file, const uint8_t* entry);
