/*
 * Writes the run log through one file handle held at file scope; LogLine and CloseRunLog do
 * nothing while it is invalid.
 */
#include "base/run_log.h"

#include <windows.h>
#include <stdarg.h>

namespace {

HANDLE logFile = INVALID_HANDLE_VALUE;

}  // namespace

void OpenRunLog(const char* path) {
    // An empty path leaves the handle invalid, so logging stays off.
    if (path[0])
        logFile = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
}

void LogLine(const char* format, ...) {
    if (logFile == INVALID_HANDLE_VALUE) return;
    // wvsprintfA writes at most 1,024 bytes with its NUL, so 1,023 characters plus CR and LF fit
    // in 1,026.
    char line[1026];
    va_list arguments;
    va_start(arguments, format);
    int length = wvsprintfA(line, format, arguments);
    va_end(arguments);
    if (length < 0) length = 0;
    for (int i = 0; i < length; ++i)
        if (line[i] == '\r' || line[i] == '\n') line[i] = ' ';
    line[length++] = '\r';
    line[length++] = '\n';
    DWORD written;
    WriteFile(logFile, line, DWORD(length), &written, nullptr);
}

void CloseRunLog() {
    if (logFile != INVALID_HANDLE_VALUE) CloseHandle(logFile);
    logFile = INVALID_HANDLE_VALUE;
}

void LogUserCancel() { LogLine("cancelled: by the user"); }

bool RunLogOpen() { return logFile != INVALID_HANDLE_VALUE; }
