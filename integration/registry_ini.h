// The INI and registry entries of a language, written at the end of a successful run.
#pragma once

#include <windows.h>

// Applies the INI list of the current language, record by record; a record that fails is
// skipped.
void ApplyIniList();

// Applies the registry list of the current language, record by record; a record that fails is
// skipped.
void ApplyRegistryList();

// Deletes `path` below `root` with all its sub-keys. Returns 0 or the Win32 error; an empty path
// returns ERROR_BADKEY (1010) and touches nothing, so a root key is never deleted.
LONG DeleteKeyTree(HKEY root, const char* path);
