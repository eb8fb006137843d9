// What the INI, registry and file-patch lists share when they are applied.
#pragma once

#include <stdint.h>

#include "format/system_lists.h"

// Starts reading the current language's list of `kind` (no records when it has none).
void StartCurrentList(SystemList kind, ListCursor* cursor);

// `text` with its macros expanded, in a buffer of its own (release it with BufferFree); null
// when the buffer cannot be had.
char* ExpandedText(const char* text);
