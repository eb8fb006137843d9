// The expansion of path and text macros (#Windows#, #InstallDir#, ...) without Windows: the
// caller looks up the value of each macro, so that the engine asks the system and a test or a
// fuzz target supplies values of its own.
#pragma once

#include <stdint.h>

static const uint32_t kMacroScratchSize = 65500;  // bounds one expansion to 65,499 characters
static const int kMacroValueSize = 260;           // characters of one macro's value with its NUL

// The macros by name, in the order of kMacroNames in macro_text.cpp.
enum MacroName {
    MacroWindows,
    MacroSystem,
    MacroTempDir,
    MacroProgramFiles,
    MacroCommonFiles,
    MacroMyDocuments,
    MacroAppData,
    MacroLocalAppData,
    MacroAllUsersAppData,
    MacroUserDir,
    MacroAllUsersDir,
    MacroInstallDir,
    MacroSourceDir,
    MacroDate,
};

// Writes the value of `name` into `value` (kMacroValueSize characters, an empty string on entry).
// False keeps the macro's token in the text unchanged.
typedef bool (*MacroLookup)(int name, char* value);

// Expands the macros of `text` into `out`, which holds `outSize` characters with its NUL (nothing
// is written when outSize is 0). A token is a name between two '#', in any case; a token of no
// known name vanishes, a lone '#' stays. A value is cut to kMacroValueSize - 1 characters and
// loses a final backslash unless it is a drive root. Returns the length of the whole expansion,
// cut at kMacroScratchSize - 1 characters, however little of it `out` holds.
uint32_t ExpandMacroText(char* out, uint32_t outSize, const char* text, MacroLookup lookup);
