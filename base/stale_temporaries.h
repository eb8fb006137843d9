// Temporary files that a killed run left beside its targets: "<stem>.$$A" .. "<stem>.$$Z" (and
// "<stem>.$AA" .. "<stem>.$AZ" of a file rebuilt from a delta), where the stem is the target's name
// without its extension.
#pragma once

#include "base/run_state.h"

// What is known of the folder last asked about. Zero-initialise before the first call.
struct StaleScan {
    char folder[kTargetPathSize];  // with its trailing backslash
    bool any;                      // it holds a name of a temporary file
};

// Deletes the stale temporary files of the file at `path` (a full path). With `keepScheduled`,
// one that a rename or deletion at the next restart names stays. A folder is listed once while
// the paths asked about lie in it; only a folder with such names is searched again per file.
void RemoveStaleTemporaries(StaleScan* scan, const char* path, bool keepScheduled);
