// Default texts of a LanguagePack, one set per language, by text section. "{title}" stands for
// the language's product title and is replaced when the project is read.
#pragma once

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

#include "format/install_data.h"

struct DefaultTextList {
    const char* const* texts;
    size_t count;
};

struct DefaultTextSet {
    const char* language;  // the name a project uses to pick the set ("English")
    DefaultTextList sections[kTextSectionCount];
};

// The set of that name (ignoring case), or nullptr.
const DefaultTextSet* FindDefaultTexts(std::string_view language);

// Names of every set, for error messages.
std::string DefaultTextSetNames();
