// The script that uiauto runs and the results it writes.
//
// A script is a text file with one command per line: the command name and its arguments
// separated by tabs (so Windows paths and command lines need no quoting). Empty lines and
// lines starting with '#' are ignored.
//
// The results file gets one line per command run, written and flushed as soon as the command
// ends: number, "ok" or "fail", command name, value, detail, separated by tabs; backslash,
// tab, CR and LF inside value and detail are written as \\, \t, \r and \n. The last line is
// "end" followed by the number of failed commands.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

struct ScriptLine {
    int number;                      // 1-based line number in the script file
    std::vector<std::string> words;  // command name, then its arguments
};

// Reads a script file; false when it cannot be read.
bool ReadScript(const char* path, std::vector<ScriptLine>* lines);

// What a command reports.
struct CommandResult {
    bool ok = true;
    std::string value;   // the answer, or on failure the reason
    std::string detail;  // secondary answer (message box text, windows seen, window dump)
};

// Appends one result line and flushes it.
void WriteResult(FILE* out, int number, const std::string& command, const CommandResult& result);
