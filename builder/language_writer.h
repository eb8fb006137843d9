// The LanguagePack block (5182): one language's settings and its 13 text sections; and the
// LanguageNames block (5191) with every language's name in UTF-16.
#pragma once

#include <stdint.h>

#include <vector>

#include "builder/project.h"

// The block's value: the 146-byte fixed part, then the pool of strings and sections that its
// references point into.
std::vector<uint8_t> WriteLanguagePack(const ProjectLanguage& language);

// The LanguageNames block's value: each language's name as UTF-16LE with its ending 0, in pack
// order. Empty (no block) for a single language with a name in ASCII, which every code page shows.
std::vector<uint8_t> WriteLanguageNames(const std::vector<ProjectLanguage>& languages);
