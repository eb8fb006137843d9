// Where a file of the file table goes on the target machine.
#pragma once

#include <stdint.h>

// The part of a path after its last backslash (the whole path when it has none).
const char* NamePart(const char* path);

// Writes the destination of `entry` into TargetPath. Returns TargetInUse: true when the target
// (of a shared-system or font entry) is in use or cannot be opened for writing.
bool ResolveDestination(const uint8_t* entry);

// TargetPath = the destination of the current table's entry whose string 0 equals `text`
// (ignoring case), or `text` with its macros expanded.
void ResolveFileReference(const char* text);
