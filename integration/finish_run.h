// The end of every install run.
#pragma once

// Commits or discards the deferred files, closes the data, records what was installed when the
// run succeeded, runs stage 1 and moves the wizard to the finish page. Called once per run.
void FinishInstallRun();
