#include "base/system_libraries.h"

#include <string.h>

SystemFunctions System = {};

namespace {

const DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

struct LibraryRecord {
    const char* file;
    unsigned char first, count;  // slots of SystemFunctions
};

// In the order of SystemFunctions.
const char* const kFunctionNames[] = {
    "GetDiskFreeSpaceExA",
    "SetDefaultDllDirectories",
    "SetDllDirectoryA",
    "VerFindFileA",
    "GetFileVersionInfoSizeA",
    "GetFileVersionInfoA",
    "VerQueryValueA",
    "LoadTypeLibEx",
    "RegisterTypeLib",
    "InternetOpenA",
    "InternetCloseHandle",
    "InternetOpenUrlA",
    "InternetQueryDataAvailable",
    "InternetReadFile",
    "SetThemeAppProperties",
    "InitCommonControls",
    "NtSetInformationFile",
    "RtlDosPathNameToNtPathName_U",
    "RtlFreeUnicodeString",
};
static_assert(sizeof(SystemFunctions) == sizeof kFunctionNames / sizeof kFunctionNames[0] * sizeof(FARPROC),
              "one name for every function");

const LibraryRecord kLibraries[kSystemLibraryCount] = {
    {"KERNEL32.DLL", 0, 3}, {"version.dll", 3, 4},   {"oleaut32.dll", 7, 2}, {"wininet.dll", 9, 5},
    {"uxtheme.dll", 14, 1}, {"comctl32.dll", 15, 1}, {"ntdll.dll", 16, 3},
};

HMODULE modules[kSystemLibraryCount] = {};

// The slots are reached as bytes (the fields have types of their own), one FARPROC apiece.
char* Slot(int index) { return reinterpret_cast<char*>(&System) + index * sizeof(FARPROC); }

}  // namespace

void RestrictLibrarySearch() {
    LoadSystemFunctions(LibKernel);
    if (System.setDefaultDllDirectories) System.setDefaultDllDirectories(kSearchSystem32);
    // An empty string takes the current directory out of the search order (XP SP1 and later).
    if (System.setDllDirectory) System.setDllDirectory("");
}

HMODULE LoadSystemLibrary(const char* name) {
    char path[MAX_PATH];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length + 1 + lstrlenA(name) >= MAX_PATH) return nullptr;
    if (path[length - 1] != '\\') path[length++] = '\\';
    lstrcpyA(path + length, name);
    return LoadLibraryA(path);
}

bool LoadSystemFunctions(SystemLibrary library) {
    const LibraryRecord& record = kLibraries[library];
    HMODULE& module = modules[library];
    if (!module) {
        if (library == LibKernel || library == LibNt)
            module = GetModuleHandleA(record.file);  // always loaded; never freed
        else if (library == LibCommonControls)
            // By its bare name, after the search was restricted to the system folder: the
            // manifest's activation context then supplies version 6.
            module = LoadLibraryA(record.file);
        else
            module = LoadSystemLibrary(record.file);
        if (!module) return false;
        for (int i = record.first; i < record.first + record.count; ++i) {
            FARPROC function = GetProcAddress(module, kFunctionNames[i]);
            memcpy(Slot(i), &function, sizeof function);
        }
    }
    for (int i = record.first; i < record.first + record.count; ++i) {
        FARPROC function;
        memcpy(&function, Slot(i), sizeof function);
        if (!function) return false;
    }
    return true;
}

void UnloadSystemFunctions(SystemLibrary library) {
    const LibraryRecord& record = kLibraries[library];
    if (modules[library] && library != LibKernel && library != LibNt) FreeLibrary(modules[library]);
    modules[library] = nullptr;
    memset(Slot(record.first), 0, record.count * sizeof(FARPROC));
}

void FreeSystemLibraries() {
    for (int library = 0; library < kSystemLibraryCount; ++library)
        UnloadSystemFunctions(SystemLibrary(library));
}
