// The help of tovra-build's commands, and its manual page, made from one description so that
// the two cannot disagree.
#pragma once

#include <stdio.h>

#include <string>

// Prints the help of one command ("build", "inspect", "languages"), or of the whole tool (every
// command in full) when command is "". Returns false, printing nothing, for an unknown command.
bool PrintHelp(FILE* out, const std::string& command);

// Writes the manual page (roff, section 1) of the whole tool.
void WriteManPage(FILE* out);
