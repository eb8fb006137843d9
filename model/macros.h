// Path and text macros (#InstallDir# and the others).
#pragma once

#include <stdint.h>

// Expands the macros of `text` in place (a buffer of `size` characters).
// The macro table comes with the file-table work; until then texts are left as stored.
void ExpandMacros(char* text, int size);
