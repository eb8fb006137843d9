// Stands in for the programs a setup starts (installed programs, document handlers, the package
// installer, rundll32): it writes down how it was started and, when asked, takes its time.
//
// Each start appends a line to launches.txt in the Windows folder, its fields separated by tabs:
//   start <TAB> own path <TAB> current folder <TAB> command line
// With "--sleep=N" among its arguments it then waits N milliseconds and appends
//   end <TAB> own path
// so a test sees whether the setup waited for it.
#include <windows.h>
#include <stdlib.h>
#include <string.h>

namespace {

void Append(const char* first, const char* second, const char* third, const char* fourth) {
    char path[MAX_PATH];
    UINT length = GetWindowsDirectoryA(path, MAX_PATH - 32);
    if (length == 0 || length >= MAX_PATH - 32) return;
    lstrcatA(path, "\\launches.txt");
    // Programs started side by side may write at the same moment: retry while the file is taken.
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int i = 0; i < 200 && file == INVALID_HANDLE_VALUE; ++i) {
        file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) Sleep(10);
    }
    if (file == INVALID_HANDLE_VALUE) return;
    const char* fields[] = {first, second, third, fourth};
    DWORD written;
    for (int i = 0; i < 4 && fields[i]; ++i) {
        if (i) WriteFile(file, "\t", 1, &written, nullptr);
        WriteFile(file, fields[i], DWORD(lstrlenA(fields[i])), &written, nullptr);
    }
    WriteFile(file, "\r\n", 2, &written, nullptr);
    CloseHandle(file);
}

}  // namespace

int main() {
    char self[MAX_PATH] = "", folder[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    GetCurrentDirectoryA(MAX_PATH, folder);
    const char* line = GetCommandLineA();
    Append("start", self, folder, line);
    if (const char* sleep = strstr(line, "--sleep=")) {
        Sleep(DWORD(atoi(sleep + 8)));
        Append("end", self, nullptr, nullptr);
    }
    return 0;
}
