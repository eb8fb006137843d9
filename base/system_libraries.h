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

// The system functions that are looked up at run time: missing on some Windows versions, or in
// libraries that are loaded only when needed. One line a function: its library, its exported
// name and its field in SystemFunctions; the struct and the loader's name table are both made
// from this list.
#define SYSTEM_FUNCTIONS(X)                                                      \
    /* kernel32 (loaded already); each of them may be missing on old versions */ \
    X(LibKernel, GetDiskFreeSpaceExA, getDiskFreeSpaceEx)                        \
    X(LibKernel, SetDefaultDllDirectories, setDefaultDllDirectories)             \
    X(LibKernel, SetDllDirectoryA, setDllDirectory)                              \
    X(LibKernel, CreateHardLinkA, createHardLink)                                \
    X(LibKernel, GetUserDefaultUILanguage, getUserDefaultUILanguage)             \
    X(LibVersion, VerFindFileA, verFindFile)                                     \
    X(LibVersion, GetFileVersionInfoSizeA, getFileVersionInfoSize)               \
    X(LibVersion, GetFileVersionInfoA, getFileVersionInfo)                       \
    X(LibVersion, VerQueryValueA, verQueryValue)                                 \
    X(LibOleAut, LoadTypeLibEx, loadTypeLibEx)                                   \
    X(LibOleAut, RegisterTypeLib, registerTypeLib)                               \
    X(LibInternet, InternetOpenA, internetOpen)                                  \
    X(LibInternet, InternetCloseHandle, internetCloseHandle)                     \
    X(LibInternet, InternetOpenUrlA, internetOpenUrl)                            \
    X(LibInternet, InternetQueryDataAvailable, internetQueryDataAvailable)       \
    X(LibInternet, InternetReadFile, internetReadFile)                           \
    X(LibTheme, SetThemeAppProperties, setThemeAppProperties)                    \
    X(LibCommonControls, InitCommonControls, initCommonControls)                 \
    /* ntdll (loaded already on NT; Windows 9x has not got these) */             \
    X(LibNt, NtSetInformationFile, ntSetInformationFile)                         \
    X(LibNt, RtlDosPathNameToNtPathName_U, rtlDosPathNameToNtPathName)           \
    X(LibNt, RtlFreeUnicodeString, rtlFreeUnicodeString)

#define SYSTEM_FUNCTION_FIELD(library, name, field) decltype(&name) field;
struct SystemFunctions {
    SYSTEM_FUNCTIONS(SYSTEM_FUNCTION_FIELD)
};
#undef SYSTEM_FUNCTION_FIELD

// The functions found so far (null until their library is loaded, or when missing).
extern SystemFunctions System;

// Loads `library` once and looks up its functions. True when the library and all of its
// functions are there; callers that use only some of them test those.
bool LoadSystemFunctions(SystemLibrary library);

// Unloads `library` and forgets its functions (nothing when it is not loaded).
void UnloadSystemFunctions(SystemLibrary library);

// Unloads every library loaded here (at shut-down).
void FreeSystemLibraries();
