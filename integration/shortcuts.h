// Shortcuts: shell links to installed files in the start menu, the startup folder, Quick Launch
// and on the desktop, asked for by the entries of the file table.
#pragma once

#include <stdint.h>
#include <windows.h>

// Creates the shortcuts of every entry of the current table that applies to this Windows. With
// a log (the uninstaller file, positioned at its end) they are recorded in a shortcut section;
// INVALID_HANDLE_VALUE creates them without a record.
void CreateShortcuts(HANDLE logFile);

// Creates one shortcut in the folder that `folderPart` names ("#Start Menu#\sub", "#Startup#",
// "#QuickLaunch#", "#Desktop#\sub", anything else below the programs folder) and records it in
// `logFile` when that is valid. True when the link was created.
bool CreateShortcut(const char* target, const char* folderPart, const char* linkName, const char* arguments,
                    const char* iconFile, int iconIndex, int showCommand, bool allUsers, HANDLE logFile);

// Saves one shell link at `linkPath` (260 characters), whose extension becomes the one the shell
// really wrote (".pif" for some DOS programs). `savedPath` (260 characters, may be null) receives
// the name the shell reports, or "". Returns the HRESULT of the save.
HRESULT MakeShellLink(char* savedPath, const char* target, char* linkPath, const char* arguments,
                      const char* iconFile, int iconIndex, int showCommand);

// The icon file of an entry into `path` (260 characters): "" for an empty name, otherwise the
// install folder (the setup file's folder for a SourceReference entry), a backslash and `name`.
void IconFilePath(char* path, const char* name, uint32_t entryFlags);
