// A stand-in for a system DLL, planted beside a setup by the safety tests under names such as
// RICHED20.DLL and uxtheme.dll. When any program loads it, it leaves a marker file next to itself
// ("<its own path>.loaded", holding the loading program's path), so a test can see who loaded it.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    char marker[MAX_PATH + 8];
    DWORD length = GetModuleFileNameA(instance, marker, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return TRUE;
    lstrcpyA(marker + length, ".loaded");
    char loader[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, loader, MAX_PATH);
    HANDLE file =
        CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written;
        WriteFile(file, loader, lstrlenA(loader), &written, nullptr);
        CloseHandle(file);
    }
    return TRUE;
}
