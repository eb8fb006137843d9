// The LanguagePack block (5182): one language's settings and its 13 text sections.
#pragma once

#include <stdint.h>

#include <vector>

#include "builder/project.h"

// The block's value: the 146-byte fixed part, then the pool of strings and sections that its
// references point into.
std::vector<uint8_t> WriteLanguagePack(const ProjectLanguage& language);
