// The progress display of long work: a bar on a terminal, nothing when the output is not one.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>

struct Progress {
    FILE* stream = nullptr;  // null: show nothing
    uint64_t total = 0;
    uint64_t done = 0;
    int shownPercent = -1;
    std::string shownName;
};

// Shows a bar on `stream` when it is a terminal and `quiet` is off; `total` may be set later.
void ProgressStart(Progress* progress, FILE* stream, bool quiet, uint64_t total);

// Counts `bytes` more as done, naming the item being worked on. Redraws only when the
// percentage or the name changes.
void ProgressAdvance(Progress* progress, uint64_t bytes, const std::string& name);

// Clears the bar's line.
void ProgressEnd(Progress* progress);
