// The current language and the install folder remembered for each language.
#pragma once

#include "model/language_pack.h"

// Makes language slot `index` current: its pack, its file table and its install folder.
void SelectLanguage(int index);

// Leaves no language current (the install data that held it is freed).
void ForgetLanguage();

// Looks up the install folder remembered for `pack` (registry, then INI) and leaves the pack's
// initial install folder in currentFolder. Starts from the value currentFolder holds.
void LookUpPreviousFolder(const LanguagePack* pack);

// Replaces each component of `path` (260 characters) by the name the file system stores for it.
// Leaves `path` unchanged when a component cannot be found. A trailing backslash is dropped.
void FixUpLongPathName(char* path);
