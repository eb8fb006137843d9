// Relaunch from removable media, deferred file operations and the restart of Windows.
#pragma once

// Replaces the file at `newPath` by `existingPath` at the next restart, or deletes
// `existingPath` then when `newPath` is null. 1 when scheduled, 0 when the system refused.
int ScheduleAtRestart(const char* newPath, const char* existingPath);

// Copies the setup to the temporary folder and starts it (from removable media) or registers
// it to run once after the restart. 1 when done, 0 when nothing was done.
int RelaunchFromCopy(int showCommand, bool afterRestart);

// The restart decision at the end of the run (may set RestartNeeded to RestartAccepted).
void DecideRestart();

// Restarts Windows (after everything was freed).
void RestartWindows();
