// Temporary files that a killed run left beside its targets: "<stem>.$$A" .. "<stem>.$$Z", where
// the stem is the target's name without its extension.
#pragma once

#include <stdint.h>

#include "base/run_state.h"

// The stale temporary names of one folder: the folder is listed once (one FindFirstFile) and the
// names kept while the paths asked about lie in it. Zero-initialise; EndStaleScan when done.
struct StaleScan {
    char folder[kTargetPathSize];  // with its trailing backslash
    char* names;                   // the names found, each ended by a NUL (32 KB)
    uint32_t used;
};

// Deletes the stale temporary files of the file at `path` (a full path). With `keepScheduled`,
// one that a rename or deletion at the next restart names stays.
void RemoveStaleTemporaries(StaleScan* scan, const char* path, bool keepScheduled);

void EndStaleScan(StaleScan* scan);
