#include "base/system_libraries.h"

#include "base/files.h"

#include <string.h>

SystemFunctions System = {};

namespace {

const DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

// The names one after the other, each ended by a NUL (no table of pointers to them).
#define SYSTEM_FUNCTION_NAME(library, name, field) #name "\0"
#define SYSTEM_FUNCTION_LIBRARY(library, name, field) library,
const char kFunctionNames[] = SYSTEM_FUNCTIONS(SYSTEM_FUNCTION_NAME);
const unsigned char kFunctionLibraries[] = {SYSTEM_FUNCTIONS(SYSTEM_FUNCTION_LIBRARY)};
#undef SYSTEM_FUNCTION_NAME
#undef SYSTEM_FUNCTION_LIBRARY
const int kFunctionCount = sizeof kFunctionLibraries;
static_assert(sizeof(SystemFunctions) == kFunctionCount * sizeof(FARPROC), "one slot for every function");

const char* const kLibraryFiles[kSystemLibraryCount] = {
    "KERNEL32.DLL", "version.dll", "oleaut32.dll", "wininet.dll", "uxtheme.dll", "comctl32.dll", "ntdll.dll",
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
    if (!EndsWithBackslash(path)) path[length++] = '\\';
    lstrcpyA(path + length, name);
    return LoadLibraryA(path);
}

bool LoadSystemFunctions(SystemLibrary library) {
    HMODULE& module = modules[library];
    if (!module) {
        const char* file = kLibraryFiles[library];
        if (library == LibKernel || library == LibNt)
            module = GetModuleHandleA(file);  // always loaded; never freed
        else if (library == LibCommonControls)
            // By its bare name, after the search was restricted to the system folder: the
            // manifest's activation context then supplies version 6.
            module = LoadLibraryA(file);
        else
            module = LoadSystemLibrary(file);
        if (!module) return false;
        const char* name = kFunctionNames;
        for (int i = 0; i < kFunctionCount; ++i, name += lstrlenA(name) + 1) {
            if (kFunctionLibraries[i] != library) continue;
            FARPROC function = GetProcAddress(module, name);
            memcpy(Slot(i), &function, sizeof function);
        }
    }
    for (int i = 0; i < kFunctionCount; ++i) {
        if (kFunctionLibraries[i] != library) continue;
        FARPROC function;
        memcpy(&function, Slot(i), sizeof function);
        if (!function) return false;
    }
    return true;
}

void UnloadSystemFunctions(SystemLibrary library) {
    if (modules[library] && library != LibKernel && library != LibNt) FreeLibrary(modules[library]);
    modules[library] = nullptr;
    for (int i = 0; i < kFunctionCount; ++i)
        if (kFunctionLibraries[i] == library) memset(Slot(i), 0, sizeof(FARPROC));
}

void FreeSystemLibraries() {
    for (int library = 0; library < kSystemLibraryCount; ++library)
        UnloadSystemFunctions(SystemLibrary(library));
}
