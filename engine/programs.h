// Programs and documents of the file table run at four stages.
#pragma once

enum RunStageMode {
    StageAllEntries = 0,
    StageProgramsOnly = 1,
};

// Runs the entries of `stage` (1 to 4); `afterRestart` selects the after-restart run.
// The runner comes with the program-running work; until then nothing is started.
void RunStagePrograms(int stage, RunStageMode mode, bool afterRestart);

// True when an entry waits to be run after the restart.
bool AnyProgramAfterRestart();
