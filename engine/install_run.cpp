#include "engine/install_run.h"

// The install run comes with the installation work; until then no run is ever active.
bool RunActive = false;

bool InstallRunStep() { return true; }

void RunInstallUnattended() {}

void FinishInstallRun() { RunActive = false; }

void AbortInstallRun() { RunActive = false; }
