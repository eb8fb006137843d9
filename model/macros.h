// Path and text macros (#Windows#, #InstallDir#, ...) and the small path helpers.
#pragma once

#include <stdint.h>

#include "model/macro_text.h"

// Expands the macros of `text` with their values on this system (ExpandMacroText) into
// `destination` (may be `text` itself), cut to `capacity` characters with its NUL. Returns the
// length of the complete expansion; with a null destination only measures.
uint32_t ExpandMacros(char* destination, const char* text, uint32_t capacity);

// A special folder of the shell by CSIDL into `buffer` (260 characters); false (buffer
// unchanged) when the shell has none.
bool GetShellFolder(char* buffer, int csidl);

// Appends a backslash to a non-empty path that does not end with one.
void AddBackslash(char* path);

// Removes a final backslash from a path longer than three characters (a drive root keeps it).
void RemoveBackslash(char* path);

// True when `text` begins with `prefix`, ASCII letters compared without regard to case.
bool StartsWithIgnoringCase(const char* text, const char* prefix);

// True when the file exists but cannot be opened for reading and writing.
bool IsFileLocked(const char* path);
