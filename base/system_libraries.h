// Loading of Windows libraries at run time, only ever from the system folder.
//
// A setup file is usually started from a downloads folder, where anyone may have dropped a DLL
// with the name of a system library. The engine imports statically only libraries that Windows
// always takes from its own folder (known DLLs) and loads every other library here.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <uxtheme.h>
#include <winver.h>
#include <wininet.h>
#include <winternl.h>

// Restricts the library search of this process to the system folder (where the system offers
// it) and removes the current directory from the search path. Called first thing.
void RestrictLibrarySearch();

// Loads `name` (a bare file name such as "RICHED20.DLL") by its full path in the system folder.
HMODULE LoadSystemLibrary(const char* name);

// The system functions that are looked up at run time: missing on some Windows versions, or in
// libraries that are loaded only when needed. Grouped by library, in the order of SystemLibrary.
struct SystemFunctions {
    // kernel32 (loaded already); each of them may be missing on old versions.
    decltype(&GetDiskFreeSpaceExA) getDiskFreeSpaceEx;
    decltype(&SetDefaultDllDirectories) setDefaultDllDirectories;
    decltype(&SetDllDirectoryA) setDllDirectory;
    // version.dll
    decltype(&VerFindFileA) verFindFile;
    decltype(&GetFileVersionInfoSizeA) getFileVersionInfoSize;
    decltype(&GetFileVersionInfoA) getFileVersionInfo;
    decltype(&VerQueryValueA) verQueryValue;
    // oleaut32.dll
    decltype(&LoadTypeLibEx) loadTypeLibEx;
    decltype(&RegisterTypeLib) registerTypeLib;
    // wininet.dll
    decltype(&InternetOpenA) internetOpen;
    decltype(&InternetCloseHandle) internetCloseHandle;
    decltype(&InternetOpenUrlA) internetOpenUrl;
    decltype(&InternetQueryDataAvailable) internetQueryDataAvailable;
    decltype(&InternetReadFile) internetReadFile;
    // uxtheme.dll
    decltype(&SetThemeAppProperties) setThemeAppProperties;
    // comctl32.dll
    decltype(&InitCommonControls) initCommonControls;
    // ntdll.dll (loaded already on NT; Windows 9x has not got these)
    decltype(&NtSetInformationFile) ntSetInformationFile;
    decltype(&RtlDosPathNameToNtPathName_U) rtlDosPathNameToNtPathName;
    decltype(&RtlFreeUnicodeString) rtlFreeUnicodeString;
};

enum SystemLibrary {
    LibKernel,
    LibVersion,
    LibOleAut,
    LibInternet,
    LibTheme,
    LibCommonControls,
    LibNt,
    kSystemLibraryCount,
};

// The functions found so far (null until their library is loaded, or when missing).
extern SystemFunctions System;

// Loads `library` once and looks up its functions. True when the library and all of its
// functions are there; callers that use only some of them test those.
bool LoadSystemFunctions(SystemLibrary library);

// Unloads `library` and forgets its functions (nothing when it is not loaded).
void UnloadSystemFunctions(SystemLibrary library);

// Unloads every library loaded here (at shut-down).
void FreeSystemLibraries();
