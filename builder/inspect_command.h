// `tovra-build inspect`: lists what a setup file holds, as text or as one JSON object.
#pragma once

#include <stdio.h>

#include <string>

struct InspectOptions {
    std::string setup;
    bool verify = false;
    bool json = false;
    bool texts = false;  // list every text (always included in JSON)
    std::string parts;   // folder of the download parts; empty = the setup file's folder
};

// Returns an ExitCode: 0, 3 when the file cannot be read, 4 when it is malformed or (with
// verify) a check fails.
int RunInspect(const InspectOptions& options, FILE* out, FILE* err);
