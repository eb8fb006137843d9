// The setup program's command line: /A, /B<n>, /DEL, /F, /N, /R, /S<path>, and for unattended
// installs /Q, /D=<folder> and /L=<file>.
#pragma once

#include <stdint.h>

static const int kCommandLinePathSize = 260;

struct CommandLineOptions {
    bool autoRunCheck;                         // /A: end at once when the installed key exists
    uint32_t restartLanguage;                  // /B<n>: after-restart run with language n - 1 (0 = none)
    bool tempCopy;                             // /DEL: this program is a temporary copy
    bool registerUnchanged;                    // /F: register components left unchanged on disk
    bool launchChecked;                        // cleared by /N
    bool acceptChecksumErrors;                 // /R: accept size or checksum mismatches without asking
    bool sourceGiven;                          // /S was present
    char sourcePath[kCommandLinePathSize];     // its path (may be empty)
    bool quiet;                                // /Q: no window; every question gets its safe answer
    char installFolder[kCommandLinePathSize];  // /D=: the rest of the text (empty: not given)
    char logPath[kCommandLinePathSize];        // /L=: the log of the run (empty: none)
};

// Sets the defaults (everything clear except launchChecked) and parses `text`, the part of the
// command line after the program name. Never fails; unknown words are ignored.
void ParseCommandLine(const char* text, CommandLineOptions* options);
