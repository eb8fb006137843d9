// Component registration and fonts: what Windows must be told about some installed files.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "engine/font_name.h"

// Registers the component of a placed SelfRegister entry by its Kind and Options: a registry
// file is imported ("regedit"), a type library registered (LoadTypeLibEx, else "regtlib"), any
// other library through its own entry points; a file that waits for the restart is registered
// by a RunOnce value. The entry's file is at `targetPath`; one that waits for the restart is read
// from its deferred temporary file, else from `tempPath`. False only when such a RunOnce value
// cannot be written.
bool RegisterComponent(const uint8_t* entry, const char* targetPath, const char* tempPath);

// Calls "DllRegisterServer" (`registering`) or "DllUnregisterServer" of the library at `path`.
// A library that does not load or lacks the entry point is left alone, and a fault inside the
// entry point is caught.
void CallRegistrationEntry(const char* path, bool registering);

// Adds (removes) the font resource of `path`, writes (deletes) its value under the Fonts key
// and tells every top-level window that the fonts changed.
void InstallFont(const char* path);
void UninstallFont(const char* path);

// The Fonts key opened for `access`, and the name of the value of the TrueType file at `path`
// ("<full name> (TrueType)") in `name` (kFontValueNameSize bytes); null when the font has no
// name or the key cannot be opened.
static const uint32_t kFontValueNameSize = kFontNameSize + 12;
HKEY OpenFontValue(const char* path, char* name, REGSAM access);

// Reads the Macintosh full name of the TrueType file at `path` into `name` (kFontNameSize
// bytes); empty when the file cannot be read, has no such name or is damaged.
void ReadFontFullName(const char* path, char* name);
