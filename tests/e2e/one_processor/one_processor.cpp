// Starts the program named by its command line (the rest of the line is the program's own) on
// the first processor only, waits for it and exits with its exit code; 99 when it cannot start it.
// Wine's start.exe ignores /affinity, so the setups that must see one processor start through this.
#include <windows.h>

int main() {
    const char* line = GetCommandLineA();
    // Skips this program's own name, quoted or not.
    bool quoted = false;
    for (; *line && (quoted || (*line != ' ' && *line != '\t')); ++line)
        if (*line == '"') quoted = !quoted;
    while (*line == ' ' || *line == '\t') ++line;
    char command[2048];
    lstrcpynA(command, line, sizeof command);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &process))
        return 99;
    if (!SetProcessAffinityMask(process.hProcess, 1)) {
        TerminateProcess(process.hProcess, 99);
        return 99;
    }
    ResumeThread(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 99;
    GetExitCodeProcess(process.hProcess, &code);
    return int(code);
}
