// `tovra-build build`: turns a project file into a setup program.
#pragma once

#include <stdio.h>

#include <string>

struct BuildOptions {
    std::string project;
    std::string output;              // overrides the project's output when not empty
    std::string engine;              // overrides the project's engine when not empty
    std::string defaultEngine;       // used when neither names one
    std::string defaultUninstaller;  // the uninstaller of a project without `uninstaller` ("" = none)
    bool quiet = false;
    unsigned jobs = 0;  // compression threads; 0: one per processor
};

// Builds the setup; returns an ExitCode. Errors go to `err`, the summary to `out`.
int RunBuild(const BuildOptions& options, FILE* out, FILE* err);
