#include "engine/registration.h"

#include <unknwn.h>
#include <windows.h>

#include "base/files.h"
#include "engine/file_table.h"
#include "engine/font_name.h"
#include "engine/placement.h"
#include "engine/programs.h"
#include "engine/run_journal.h"
#include "format/install_data.h"
#include "base/run_state.h"
#include "base/system_libraries.h"

namespace {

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
        wsprintfA(program + length, "%s%s.exe", EndsWithBackslash(program) ? "" : "\\", tool);
        if (GetFileAttributesA(program) != INVALID_FILE_ATTRIBUTES) {
            RunProgram(program, arguments, true);
            return;
        }
    }
}

// Registers the type library in `file` under the name `targetPath`, where it lives once placed
// (the file may still wait for the restart under its temporary name). True on success.
bool RegisterTypeLibrary(const char* file, const char* targetPath) {
    WCHAR source[kPathSize], target[kTargetPathSize];
    ITypeLib* library = nullptr;
    bool done = false;
    // REGKIND_NONE: the library is registered below under the path where it will live.
    if (LoadSystemFunctions(LibOleAut) && MultiByteToWideChar(CP_ACP, 0, file, -1, source, kPathSize) &&
        MultiByteToWideChar(CP_ACP, 0, targetPath, -1, target, kTargetPathSize) &&
        SUCCEEDED(System.loadTypeLibEx(source, REGKIND_NONE, &library))) {
        done = SUCCEEDED(System.registerTypeLib(library, target, nullptr));
        library->Release();
    }
    return done;
}

// Leaves `command` "targetPath" in a RunOnce value for the next start of Windows. False when no
// RunOnce key can be had or the value cannot be written; true also when all names are taken.
bool RegisterAtRestart(const char* targetPath, const char* command, bool entryPoints) {
    HKEY key = OpenRunOnceKey();
    if (!key) return false;
    bool result = true;
    char name[16], value[kTargetPathSize + 32];
    if (NextRunOnceName(key, name)) {
        wsprintfA(value, "%s \"%s\"", command, targetPath);
        result = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                lstrlenA(value) + 1) == ERROR_SUCCESS;
        // The old library still at the target goes now; the new one is registered at the restart.
        if (result && entryPoints) {
            CallRegistrationEntry(targetPath, false);
            JournalAdd(&Journal, JournalUnregistered, targetPath);
        }
    }
    RegCloseKey(key);
    return result;
}

// The deferred temporary file of `entry`, found by its position in the current table.
const char* PendingPathOfEntry(const uint8_t* entry) {
    uint8_t* e = CurrentFiles.firstEntry;
    for (uint32_t i = 0; i < CurrentFiles.count; ++i, e = NextEntry(e))
        if (e == entry) return PendingPathOf(i);
    return nullptr;
}

}  // namespace

bool RegisterComponent(const uint8_t* entry, const char* targetPath, const char* tempPath) {
    const FileEntryHeader* h = EntryHeader(entry);
    bool atRestart = h->kind == PlacementRestartPending;
    // A file that waits for the restart is read from its temporary name.
    const char* file = targetPath;
    const char* pending = PendingPathOfEntry(entry);
    if (atRestart && pending && pending[0])
        file = pending;
    else if (atRestart && tempPath[0])
        file = tempPath;

    if (h->options & OptionRegisterByImport) {
        RunSystemTool("regedit", "-s", file);
        return true;
    }
    const char* command = "regsvr32 /s";
    if (h->options & OptionRegisterTypeLibrary) {
        if (RegisterTypeLibrary(file, targetPath)) return true;
        if (!atRestart) {
            RunSystemTool("regtlib", "-q", targetPath);
            return true;
        }
        command = "regtlib -q";
    }
    if (atRestart) return RegisterAtRestart(targetPath, command, !(h->options & OptionRegisterTypeLibrary));
    // Unchanged comes here only when registration of unchanged components was asked for (/F).
    if (h->kind == PlacementReplaced || h->kind == PlacementCreated || h->kind == PlacementUnchanged)
        CallRegistrationEntry(targetPath, true);
    // A component that was there unchanged was registered before this run, and stays so.
    if (h->kind != PlacementUnchanged) JournalAdd(&Journal, JournalRegistered, targetPath);
    return true;
}
