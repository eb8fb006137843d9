// Programs and documents of the file table run at four stages.
#pragma once

#include <windows.h>

enum RunStageMode {
    StageAllEntries = 0,
    StageProgramsOnly = 1,
    StageDocumentsOnly = 2,
};

// Runs or opens the entries of `stage` (1 to 4) in table order; `afterRestart` selects the run
// after a restart (only entries held back for it), else the normal run (entries held back while a
// restart is pending are skipped).
void RunStagePrograms(int stage, RunStageMode mode, bool afterRestart);

// True when an entry would run after a restart: stage 1 or 2 with RunAfterRestart, or stage 3 or 4.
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
