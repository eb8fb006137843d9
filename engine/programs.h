// Programs and documents of the file table run at four stages.
#pragma once

#include <windows.h>

enum RunStageMode {
    StageAllEntries = 0,
    StageProgramsOnly = 1,
    StageDocumentsOnly = 2,
};

// Runs the entries of `stage` (1 to 4); `afterRestart` selects the after-restart run.
// The runner comes with the program-running work; until then nothing is started.
void RunStagePrograms(int stage, RunStageMode mode, bool afterRestart);

// True when an entry waits to be run after the restart.
bool AnyProgramAfterRestart();

// Opens a document or web address with the shell, falling back to the open command registered
// for its type (`extension`, such as ".htm").
void OpenDocument(const char* path, const char* extension);

// Reads the default value of a key under HKEY_CLASSES_ROOT into `buffer` (260 bytes).
// 0 when the key could be opened.
LONG ReadClassesRootDefault(const char* key, char* buffer);

// Starts a program ("path" in quotes, then the arguments) from its own folder; with `wait` returns
// only after it ended. True when the program was started.
bool RunProgram(const char* path, const char* arguments, bool wait);
