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
    bool installFolderGiven;                   // /D= was present
    char installFolder[kCommandLinePathSize];  // its folder; empty when given empty or too long
    char logPath[kCommandLinePathSize];        // /L=: the log of the run (empty: none)
};

// Sets the defaults (everything clear except launchChecked) and parses `text`, the part of the
// command line after the program name. Never fails; unknown words are ignored.
//
// Beyond the classic rules, a word that begins with a double quote directly followed by "/" or
// "-" is read as that option without its quotes ("/D=C:\My Dir", "/Q"); its value then runs to
// the end of the word. /Q counts only as a word of its own (or followed directly by the next
// option), so /Qx is an unknown word.
void ParseCommandLine(const char* text, CommandLineOptions* options);
