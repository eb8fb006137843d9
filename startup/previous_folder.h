// The install folder remembered for each language (registry, then INI), looked up when the
// install data has been loaded.
#pragma once

#include "model/language_pack.h"

// Looks up the install folder remembered for `pack` (registry, then INI) and leaves the pack's
// initial install folder in currentFolder. Starts from the value currentFolder holds.
void LookUpPreviousFolder(const LanguagePack* pack);

// Replaces each component of `path` (260 characters) by the name the file system stores for it.
// Leaves `path` unchanged when a component cannot be found. A trailing backslash is dropped.
void FixUpLongPathName(char* path);
