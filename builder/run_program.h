// Running another program from the builder (the signing tools) and the private folder that
// hands it a secret.
#pragma once

#include <string>
#include <vector>

// Runs `args[0]` (found on PATH) with `args`, without a shell. Its output and errors go into
// `*output`. The exit code, or -1 when it could not be started (*missing: it does not exist).
int RunProgram(const std::vector<std::string>& args, std::string* output, bool* missing);

// Runs `command` through the system's shell (/bin/sh -c); output as RunProgram.
int RunShell(const std::string& command, std::string* output);

// `text` quoted for the shell that RunShell uses, as one word.
std::string ShellQuote(const std::string& text);

// A new folder that only this user can enter, in the temporary folder; "" when none can be made.
// RemovePrivateFolder deletes it with everything in it.
std::string MakePrivateFolder();
void RemovePrivateFolder(const std::string& folder);

// Writes `text` into a new file `path` that only this user can read; false when it cannot.
bool WritePrivateFile(const std::string& path, const std::string& text);
