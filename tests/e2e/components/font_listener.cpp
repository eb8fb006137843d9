// A top-level window that writes down every WM_FONTCHANGE it receives, one line each
// ("WM_FONTCHANGE wParam lParam"), appended to the file named on its command line.
#include <windows.h>

namespace {

// Filled once by WinMain with its command line as given, which is then used as the log file's
// path; ListenerProc reads it on every WM_FONTCHANGE.
char logPath[MAX_PATH];

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_FONTCHANGE) {
        // The file is opened and closed for each message: OPEN_ALWAYS creates it on the first one,
        // FILE_APPEND_DATA puts every line at its end, and FILE_SHARE_READ lets a test read it
        // while a line is being written.
        HANDLE file = CreateFileA(logPath, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            char line[64];
            DWORD written;
            // The byte count is wsprintfA's return value, the characters written without the NUL,
            // so no terminator reaches the file; the longest possible line stays well inside 64
            // bytes.
            WriteFile(file, line, wsprintfA(line, "WM_FONTCHANGE %u %ld\r\n", unsigned(wParam), long(lParam)),
                      &written, nullptr);
            CloseHandle(file);
        }
        return 0;
    }
    if (message == WM_DESTROY) {
        // Ending the message loop when the window goes lets the process exit with 0.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    lstrcpynA(logPath, commandLine, MAX_PATH);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ListenerProc;
    wc.hInstance = instance;
    wc.lpszClassName = "FontListener";
    RegisterClassA(&wc);
    CreateWindowExA(0, "FontListener", "Font listener", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 100,
                    nullptr, nullptr, instance, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
