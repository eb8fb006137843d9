// The install data as the program starts with it: loaded, every language's remembered install
// folder looked up, the preset language current.
#pragma once

// Loads the install data of sourcePath, looks up the remembered install folder of every language
// in order and selects the preset language. 1 when it is usable, else 0 (having shown at most
// text 7/31).
int OpenInstallData();

// Leaves no language current and releases the install data (safe after a failed open).
void CloseInstallData();
