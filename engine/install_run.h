// The install run: one file per step, driven by the wizard's page loop.
#pragma once

// Set while a run is active: the page loop then pumps messages without blocking and calls
// InstallRunStep between them.
extern bool RunActive;

// Installs the next file; true when the work is finished.
bool InstallRunStep();

// Runs the whole installation without a page (Next to a finish page under InstallBeforeFinish).
void RunInstallUnattended();

// Commits the run's results and moves the wizard to the finish page.
void FinishInstallRun();

// Ends a run early: closes the data, the download connection and discards deferred files.
void AbortInstallRun();
