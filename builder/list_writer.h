// The INI, registry and file-patch lists of a language (blocks 5184 .. 5186).
#pragma once

#include <stdint.h>

#include <vector>

#include "builder/project.h"

// The list of `kind` for language `language` as the install data stores it, scrambled; empty
// when none of the project's entries of that kind belongs to the language.
std::vector<uint8_t> WriteSystemList(const Project& project, int language, SystemList kind);
