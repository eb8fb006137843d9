// Relaunch from removable media, deferred file operations and the restart of Windows.
#pragma once

#include <windows.h>

// Creates a new file in the temporary folder, named by nameFormat with the first n from 1 to 998
// whose name is free; its path goes into `path` (260 characters). The file is open for writing
// without sharing; the invalid handle when no name is free.
HANDLE CreateTempFile(char* path, const char* nameFormat);

// Copies the setup to the temporary folder and starts it (from removable media) or registers
// it to run once after the restart. 1 when done, 0 when nothing was done.
int RelaunchFromCopy(int showCommand, bool afterRestart);

// The restart decision at the end of the run (may set RestartNeeded to RestartAccepted).
void DecideRestart();

// Restarts Windows (after everything was freed).
void RestartWindows();
