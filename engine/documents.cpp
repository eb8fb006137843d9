#include <windows.h>
#include <shellapi.h>

#include "container/files.h"
#include "engine/programs.h"

namespace {

const int kCommandSize = 520;
const int kClassValueSize = 260;

bool StartsWithIgnoringCase(const char* text, const char* prefix) {
    int length = lstrlenA(prefix);
    return lstrlenA(text) >= length &&
           CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, text, length, prefix, length) == CSTR_EQUAL;
}

char* FindText(char* text, const char* what) {
    int length = lstrlenA(what);
    for (char* p = text; *p; ++p)
        if (CompareStringA(LOCALE_SYSTEM_DEFAULT, 0, p, length, what, length) == CSTR_EQUAL) return p;
    return nullptr;
}

}  // namespace

LONG ReadClassesRootDefault(const char* key, char* buffer) {
    HKEY handle;
    LONG status = RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_QUERY_VALUE, &handle);
    if (status != ERROR_SUCCESS) return status;
    DWORD size = kClassValueSize;
    if (RegQueryValueExA(handle, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        buffer[0] = 0;
    buffer[kClassValueSize - 1] = 0;
    RegCloseKey(handle);
    return 0;
}

void OpenDocument(const char* path, const char* extension) {
    char* folder = nullptr;
    char* command = nullptr;
    if (!BufferAllocZeroed(&folder, kCommandSize) || !BufferAllocZeroed(&command, kCommandSize)) {
        BufferFree(&folder);
        return;
    }
    const char* workingFolder = nullptr;
    if (!StartsWithIgnoringCase(path, "http://") && !StartsWithIgnoringCase(path, "https://")) {
        lstrcpynA(folder, path, kCommandSize);
        for (int i = lstrlenA(folder) - 1; i >= 0; --i) {
            if (folder[i] == '\\') {
                folder[i] = 0;
                workingFolder = folder;
                break;
            }
        }
    }
    HINSTANCE result = ShellExecuteA(nullptr, "open", path, nullptr, workingFolder, SW_SHOW);
    if (reinterpret_cast<INT_PTR>(result) <= 32 && ReadClassesRootDefault(extension, command) == 0 &&
        lstrlenA(command) + 20 < kClassValueSize) {
        // The file class of the type, then its open command.
        lstrcatA(command, "\\shell\\open\\command");
        char className[kClassValueSize];
        lstrcpynA(className, command, kClassValueSize);
        if (ReadClassesRootDefault(className, command) == 0) {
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
