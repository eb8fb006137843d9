// Upgrades: what an earlier installation of the same product leaves that this run replaces.
#pragma once

// After a successful run over an earlier installation (Earlier, read when the run was prepared),
// before this run's shortcuts and log are written: removes the earlier installation's shortcuts,
// the files it logged that this run did not install (a file changed since it was installed
// stays), their folders while empty and, when it is not the file this run wrote, the earlier
// uninstaller with its folders up to its install folder while empty. Then forgets Earlier.
void CompleteUpgrade();
