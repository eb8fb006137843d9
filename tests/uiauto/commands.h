// The commands of a uiauto script.
#pragma once

#include <string>
#include <vector>

#include "script.h"

// Runs one script line: words[0] is the command name, the rest its arguments.
CommandResult RunCommand(const std::vector<std::string>& words);

// Help text listing every command with its arguments.
const char* CommandHelp();
