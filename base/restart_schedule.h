// Files replaced or deleted at the next restart of Windows (MoveFileEx on NT, WININIT.INI on 9x).
#pragma once

// Replaces the file at `newPath` by `existingPath` at the next restart, or deletes
// `existingPath` then when `newPath` is null. 1 when scheduled, 0 when the system refused.
int ScheduleAtRestart(const char* newPath, const char* existingPath);

// True when a rename or deletion at the next restart names `path` (a full path), as its source or
// its target: PendingFileRenameOperations on NT, the [Rename] section of WININIT.INI on 9x.
bool AwaitsRestart(const char* path);
