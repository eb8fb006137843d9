/*
 * Opens documents and starts programs. OpenDocument asks the shell to open a path, working from
 * the path's own folder unless it is a web address. When the shell fails, it reads the extension's
 * file class and that class's open command from HKEY_CLASSES_ROOT, cuts the command at its %1
 * placeholder, appends the path and runs the result. RunProgram quotes the program path, starts it
 * from its own folder, restores the current folder afterwards and can wait for it to end.
 */
#include <windows.h>
#include <shellapi.h>
#include <string.h>

#include "base/files.h"
#include "engine/programs.h"
#include "model/macros.h"

namespace {

// Room for command lines and folders built here.
const int kCommandSize = 520;
// Room for a registry default value; callers' buffers must hold this many bytes.
const int kClassValueSize = 260;

// Returns the first position where the next `length` characters compare equal under the system
// locale, or null when there is none.
char* FindText(char* text, const char* what) {
    int length = lstrlenA(what);
    for (char* p = text; *p; ++p)
        if (CompareStringA(LOCALE_SYSTEM_DEFAULT, 0, p, length, what, length) == CSTR_EQUAL) return p;
    return nullptr;
}

}  // namespace

// Returns the open status. A value that cannot be read still gives 0, with an empty string. The
// last byte is forced to a terminator because a registry string may lack one.
LONG ReadClassesRootDefault(const char* key, char* buffer) {
    HKEY handle;
    LONG status = RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_QUERY_VALUE, &handle);
    if (status != ERROR_SUCCESS) return status;
    DWORD size = kClassValueSize;
    if (RegQueryValueExA(handle, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS)
        buffer[0] = 0;
    buffer[kClassValueSize - 1] = 0;
    RegCloseKey(handle);
    return 0;
}

void OpenDocument(const char* path, const char* extension) {
    char* folder = nullptr;
    char* command = nullptr;
    // Freeing folder also covers the case where only the second allocation failed.
    if (!BufferAllocZeroed(&folder, kCommandSize) || !BufferAllocZeroed(&command, kCommandSize)) {
        BufferFree(&folder);
        return;
    }
    const char* workingFolder = nullptr;
    if (!StartsWithIgnoringCase(path, "http://") && !StartsWithIgnoringCase(path, "https://")) {
        lstrcpynA(folder, path, kCommandSize);
        if (char* last = const_cast<char*>(LastBackslash(folder))) {
            *last = 0;
            workingFolder = folder;
        }
    }
    HINSTANCE result = ShellExecuteA(nullptr, "open", path, nullptr, workingFolder, SW_SHOW);
    // ShellExecuteA reports an error with a value of 32 or less. The 20 spare characters leave
    // room for the 19-character "\shell\open\command" and its terminator.
    if (reinterpret_cast<INT_PTR>(result) <= 32 && ReadClassesRootDefault(extension, command) == 0 &&
        lstrlenA(command) + 20 < kClassValueSize) {
        // The file class of the type, then its open command.
        lstrcatA(command, "\\shell\\open\\command");
        char className[kClassValueSize];
        // The class key is copied out because command is reused to receive the open command.
        lstrcpynA(className, command, kClassValueSize);
        if (ReadClassesRootDefault(className, command) == 0) {
            // The quoted placeholder is tried first so its quotes go too; everything from the
            // placeholder on is dropped.
            char* cut = FindText(command, "\"%1\"");
            if (!cut) cut = FindText(command, "%1");
            if (cut) *cut = 0;
            if (lstrlenA(command) + 1 + lstrlenA(path) < kCommandSize) {
                lstrcatA(command, " ");
                lstrcatA(command, path);
                WinExec(command, SW_SHOW);
            }
        }
    }
    BufferFree(&command);
    BufferFree(&folder);
}

bool RunProgram(const char* path, const char* arguments, bool wait) {
    char commandLine[kCommandSize];
    // A quote inside the path would close the quoted program name and start a command of its own.
    if (strchr(path, '"') || lstrlenA(path) + 3 + (arguments ? lstrlenA(arguments) + 1 : 0) >= kCommandSize)
        return false;
    wsprintfA(commandLine, "\"%s\"", path);
    if (arguments && arguments[0]) {
        lstrcatA(commandLine, " ");
        lstrcatA(commandLine, arguments);
    }
    char previous[MAX_PATH];
    // The current folder is saved so the new process starts in its own folder and the setup's
    // folder comes back afterwards.
    GetCurrentDirectoryA(MAX_PATH, previous);
    char folder[kCommandSize];
    lstrcpynA(folder, path, kCommandSize);
    if (char* last = const_cast<char*>(LastBackslash(folder))) {
        *last = 0;
        SetCurrentDirectoryA(folder);
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS,
                                  nullptr, nullptr, &startup, &process);
    // Restored right after the attempt, whether or not the process started.
    SetCurrentDirectoryA(previous);
    if (!started) return false;
    if (wait) {
        // The setup waits without doing anything else, as the program asked for it.
        DWORD code = 0;
        MSG msg;
        // Polls the exit code every 50 ms until the process ends or the code cannot be read.
        while (GetExitCodeProcess(process.hProcess, &code) && code == STILL_ACTIVE) {
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
            WaitForSingleObject(process.hProcess, 50);
        }
    }
    // Both handles are closed in either case; the program itself keeps running when not waited
    // for.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
