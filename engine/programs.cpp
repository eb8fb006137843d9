#include "engine/programs.h"

void RunStagePrograms(int stage, RunStageMode mode, bool afterRestart) {
    (void)stage;
    (void)mode;
    (void)afterRestart;
}

bool AnyProgramAfterRestart() { return false; }
