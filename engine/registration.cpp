#include "engine/registration.h"

#include <unknwn.h>
#include <windows.h>

#include "container/files.h"
#include "engine/file_table.h"
#include "engine/font_name.h"
#include "engine/placement.h"
#include "engine/programs.h"
#include "format/install_data.h"
#include "startup/run_state.h"
#include "startup/system_libraries.h"

// ---------------------------------------------------------------------------------------------
// RunOnce value names, shared by every value the setup leaves for the next start of Windows.
namespace {

// The run-wide counter of RunOnce value names: it starts at 0 and every number tried is used up.
uint32_t RunOnceCounter = 0;

// Formats into `name` (12 bytes) the next name from "QZLaunch000" to "QZLaunch099" that `key`
// does not hold yet. False when all are taken.
bool NextRunOnceName(HKEY key, char* name) {
    while (RunOnceCounter < 100) {
        wsprintfA(name, "QZLaunch%3.3d", int(RunOnceCounter++));
        DWORD size = 0;
        if (RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return true;
    }
    return false;
}

}  // namespace
// ---------------------------------------------------------------------------------------------

namespace {

const char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const int kRegisterOnly = 2;  // REGKIND_NONE: the path is registered separately

typedef HRESULT(WINAPI* LoadTypeLibExFunction)(const WCHAR* path, int kind, IUnknown** library);
typedef HRESULT(WINAPI* RegisterTypeLibFunction)(IUnknown* library, const WCHAR* path, const WCHAR* help);

// Starts a Windows tool by its full path in the Windows or the system folder and waits for it.
// A bare name would be looked for beside the setup program first, where anyone may have put a
// program of that name. Nothing is started when neither folder has the tool.
void RunSystemTool(const char* tool, const char* option, const char* file) {
    char program[kPathSize + 16], arguments[kTargetPathSize + 16];
    wsprintfA(arguments, "%s \"%s\"", option, file);
    for (int folder = 0; folder < 2; ++folder) {
        UINT length =
            folder ? GetSystemDirectoryA(program, kPathSize) : GetWindowsDirectoryA(program, kPathSize);
        if (length == 0 || length >= UINT(kPathSize)) continue;
        wsprintfA(program + length, "%s%s.exe", program[length - 1] == '\\' ? "" : "\\", tool);
        if (GetFileAttributesA(program) != INVALID_FILE_ATTRIBUTES) {
            RunProgram(program, arguments, true);
            return;
        }
    }
}

// Registers the type library in `file` under the name TargetPath, where it lives once placed
// (the file may still wait for the restart under its temporary name). True on success.
bool RegisterTypeLibrary(const char* file) {
    HMODULE oleaut = LoadSystemLibrary("oleaut32.dll");
    if (!oleaut) return false;
    auto load = reinterpret_cast<LoadTypeLibExFunction>(GetProcAddress(oleaut, "LoadTypeLibEx"));
    auto enter = reinterpret_cast<RegisterTypeLibFunction>(GetProcAddress(oleaut, "RegisterTypeLib"));
    WCHAR source[kPathSize], target[kTargetPathSize];
    IUnknown* library = nullptr;
    bool done = false;
    if (load && enter && MultiByteToWideChar(CP_ACP, 0, file, -1, source, kPathSize) &&
        MultiByteToWideChar(CP_ACP, 0, Run.TargetPath, -1, target, kTargetPathSize) &&
        SUCCEEDED(load(source, kRegisterOnly, &library))) {
        done = SUCCEEDED(enter(library, target, nullptr));
        library->Release();
    }
    FreeLibrary(oleaut);
    return done;
}

// Leaves `command` "TargetPath" in a RunOnce value for the next start of Windows. False when no
// RunOnce key can be had or the value cannot be written; true also when all names are taken.
bool RegisterAtRestart(const uint8_t* entry, const char* command, bool entryPoints) {
    HKEY key, root = HKEY_LOCAL_MACHINE;
    while (RegCreateKeyExA(root, kRunOnceKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
           ERROR_SUCCESS) {
        if (root == HKEY_CURRENT_USER) return false;
        root = HKEY_CURRENT_USER;
    }
    bool result = true;
    char name[16], value[kTargetPathSize + 32];
    if (NextRunOnceName(key, name)) {
        wsprintfA(value, "%s \"%s\"", command, Run.TargetPath);
        result = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                lstrlenA(value) + 1) == ERROR_SUCCESS;
        // The old library still at TargetPath goes now; the new one is registered at the restart.
        if (result && entryPoints) CallRegistrationEntry(entry, false);
    }
    RegCloseKey(key);
    return result;
}

}  // namespace

bool RegisterComponent(const uint8_t* entry) {
    const FileEntryHeader* h = EntryHeader(entry);
    bool atRestart = h->kind == PlacementRestartPending;
    // A file that waits for the restart is read from its temporary name.
    const char* file = (atRestart && Run.TempPath[0]) ? Run.TempPath : Run.TargetPath;

    if (h->options & OptionRegisterByImport) {
        RunSystemTool("regedit", "-s", file);
        return true;
    }
    const char* command = "regsvr32 /s";
    if (h->options & OptionRegisterTypeLibrary) {
        if (RegisterTypeLibrary(file)) return true;
        if (!atRestart) {
            RunSystemTool("regtlib", "-q", Run.TargetPath);
            return true;
        }
        command = "regtlib -q";
    }
    if (atRestart) return RegisterAtRestart(entry, command, !(h->options & OptionRegisterTypeLibrary));
    // Unchanged comes here only when registration of unchanged components was asked for (/F).
    if (h->kind == PlacementReplaced || h->kind == PlacementCreated || h->kind == PlacementUnchanged)
        CallRegistrationEntry(entry, true);
    return true;
}
