// The command line of tovra-build: sub-commands, options and exit codes.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

enum ExitCode {
    ExitOk = 0,
    ExitProjectError = 1,  // the project file or what it names is wrong
    ExitUsage = 2,         // the command line is wrong
    ExitIoError = 3,       // a file cannot be read or written
    ExitBadSetup = 4,      // inspect: the container is malformed or a stream fails to verify
};

struct CliStreams {
    FILE* out;
    FILE* err;
    std::string defaultEngine;       // the engine image used when neither --engine nor the project names one
    std::string defaultUninstaller;  // the uninstaller of a project that names none ("" = none)
};

// Runs the tool with the arguments after the program name; returns the exit code.
int RunCommandLine(const std::vector<std::string>& args, const CliStreams& streams);
