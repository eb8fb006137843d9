// Loading of Windows libraries at run time, only ever from the system folder.
//
// A setup file is usually started from a downloads folder, where anyone may have dropped a DLL
// with the name of a system library. The engine imports statically only libraries that Windows
// always takes from its own folder (known DLLs) and loads every other library here.
#pragma once

#include <windows.h>

// Restricts the library search of this process to the system folder (where the system offers
// it) and removes the current directory from the search path. Called first thing.
void RestrictLibrarySearch();

// Loads `name` (a bare file name such as "RICHED20.DLL") by its full path in the system folder.
HMODULE LoadSystemLibrary(const char* name);
