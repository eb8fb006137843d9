// The end of every install run.
#pragma once

// Commits or discards the deferred files, closes the data, records what was installed when the
// run succeeded and runs stage 1. Called once per run; the wizard then moves to its finish page.
void FinishInstallRun();
