// The placement rules: how new content meets an existing destination file.
#pragma once

#include <windows.h>
#include <stdint.h>

// RotSum of a whole open file from its current position (0 when the buffer cannot be had).
uint32_t FileRotSum(HANDLE file);

// False when the existing file at `targetPath` must stay: a newer version or another language,
// and the user did not agree to overwrite it.
bool CheckExistingVersion(const uint8_t* entry, const char* targetPath);

// True when a file whose length or RotSum differs from its entry may still be placed
// (command-line switch, or the user's answer, asked about `targetPath`); otherwise RunError
// MsgChecksumError naming it.
bool ConfirmChecksumMismatch(const char* targetPath);

// Copies `name` from the folder of the setup program to `tempPath`; false with RunError
// kRunErrorSystem.
bool CopyFromSourceFolder(const char* tempPath, const char* name);

// The replace step of a new file through the handle that wrote it (opened with DELETE access):
// `file` takes the name `targetPath` when no file has that name. False when one has, when the
// rename fails, and always on Windows 9x: the caller then goes by CommitFile's rules.
bool PlaceOpenFile(HANDLE file, const char* targetPath);

// Puts `tempPath` in place of `targetPath` in one step where the system can (NT); Windows 9x
// deletes the target first. False when the target stays (in use) or the rename failed.
bool ReplaceTarget(const char* tempPath, const char* targetPath);

// Replaces `targetPath` by `tempPath`; sets the entry's Kind (Replaced, Created, RestartPending,
// NotPlaced). `targetAttributes` are the target's as read before the new content was made
// (INVALID_FILE_ATTRIBUTES when there was no file); a failed replace reads them again.
void CommitFile(uint8_t* entry, const char* tempPath, const char* targetPath, DWORD targetAttributes);

// For a target that cannot be deleted: identical content counts as replaced, else the new file
// replaces it at the next restart.
void HandleLockedTarget(uint8_t* entry, const char* tempPath, const char* targetPath);

// Places the deferred entries at the end of a successful run.
void CommitPendingFiles();

// Raises the SharedDLLs use count of `targetPath`; `lower` takes such a raise back (a count that
// reaches 0 loses its value).
void CountSharedUse(const char* targetPath, bool lower = false);

// Sets or clears the read-only attribute (nothing when the attributes cannot be read).
void SetReadOnly(const char* path, bool readOnly);

// The temporary files of deferred entries (PendingPath), by entry number of the current table.
// They are run state in memory of the engine's own: the field of a stored FileEntry is never read.
char* PendingPathOf(uint32_t index);                    // null when the entry has none
bool SetPendingPath(uint32_t index, const char* path);  // keeps a copy; false without memory
void DropPendingPath(uint32_t index, bool deleteFile);  // forgets it, deleting the file when asked
void ReleasePendingPaths();                             // once every entry has been handled
