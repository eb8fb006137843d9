// The uninstall log: what an installation leaves for the separate uninstaller, as records appended
// to the uninstaller's own file, and the uninstaller's entry in the system's list of programs.
#pragma once

#include <stdint.h>
#include <windows.h>

// Appends a counted string: a u16 length, then the bytes without a terminator.
void WriteLogString(HANDLE log, const char* text);

// Appends the file record of TargetPath: its folder ("." for UninstallerFolder, ".\sub" below
// it, else absolute), its name and the attribute byte.
void WriteFileRecord(HANDLE log, uint8_t attributes);

// Starts a section at the current position: its header (length 0) and a u32 count of 0.
// Returns the position of the header.
uint32_t BeginLogSection(HANDLE log, uint16_t id);

// Rewrites the header and count of the section begun at `start` with the length up to the
// current position, then moves back to the end.
void EndLogSection(HANDLE log, uint32_t start, uint16_t id, uint32_t count);

// Appends the log of the finished run to the uninstaller file `path` (UninstallerPath, or the new
// uninstaller that is to take its place): the file section over its closing record, the
// shortcuts, the language's UninstallRecords and a closing record with flags 2. Registers the
// uninstaller (at UninstallerPath) in the Uninstall key. The shortcuts are created without a log
// when the file cannot be used.
void WriteUninstallLog(const char* path);
