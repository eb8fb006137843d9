// Stands in for Wine's wineboot.exe in a test session: the system's restart (ExitWindowsEx)
// starts wineboot, and this program only writes down the command line it was given, so a test
// sees that the restart was asked for while nothing is ended.
//
// The line is appended to restart-requests.txt in the Windows folder.
#include <windows.h>

int main() {
    char path[MAX_PATH];
    UINT length = GetWindowsDirectoryA(path, MAX_PATH - 32);
    if (length == 0 || length >= MAX_PATH - 32) return 1;
    lstrcatA(path, "\\restart-requests.txt");
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    const char* line = GetCommandLineA();
    DWORD written;
    WriteFile(file, line, DWORD(lstrlenA(line)), &written, nullptr);
    WriteFile(file, "\r\n", 2, &written, nullptr);
    CloseHandle(file);
    return 0;
}
