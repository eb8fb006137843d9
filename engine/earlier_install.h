// An earlier installation of the product this setup installs, for an upgrade: the log of the
// uninstaller that the product's Uninstall key names. It is read before the run starts, since
// the run may write its own uninstaller over that file.
#pragma once

#include <stdint.h>

#include "base/run_state.h"
#include "format/uninstall_log.h"

struct EarlierInstallation {
    uint8_t* file;                // the earlier uninstaller's whole file; null: none is installed
    UninstallLogView log;         // its log, complete (LogOk)
    char uninstaller[kPathSize];  // its path, as the Uninstall key names it
};
extern EarlierInstallation Earlier;

// With SetupUpgrade, and when the current language registers an uninstaller of its own (not
// AppendToExistingLog): reads the installation of the same product title whose uninstaller has a
// complete log into Earlier. Anything else leaves Earlier empty. Forgets what it read before.
void ReadEarlierInstallation();

void ForgetEarlierInstallation();
