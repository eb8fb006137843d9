// uiauto_fixture: a small window with one control of each kind, on which the tests of uiauto
// itself run (the setup's own wizard comes later and must not be needed to test the helper).
//
//   uiauto_fixture [EXIT-CODE]
//
// Controls: 100 static (shows the last message box answer), 101 edit, 102 check box, 103 "Ask"
// (a Yes/No message box asking the edit's text), 104 a disabled button, 105 "Quit" (ends with
// EXIT-CODE, an unsigned 32-bit number, default 0). The close box ends with exit code 7. The edit
// box takes the keyboard focus whenever the window has it.
#include <stdlib.h>
#include <windows.h>

namespace {

UINT exitCode = 0;

HWND Add(HWND parent, const char* cls, const char* text, DWORD style, int id, int y) {
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, y, 200, 22, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                           nullptr);
}

LRESULT CALLBACK FixtureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            Add(window, "STATIC", "Hello", 0, 100, 10);
            Add(window, "EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 101, 40);
            Add(window, "BUTTON", "Check", BS_AUTOCHECKBOX, 102, 70);
            Add(window, "BUTTON", "Ask", BS_PUSHBUTTON, 103, 100);
            EnableWindow(Add(window, "BUTTON", "Disabled", BS_PUSHBUTTON, 104, 130), FALSE);
            Add(window, "BUTTON", "Quit", BS_PUSHBUTTON, 105, 160);
            return 0;
        case WM_SETFOCUS:
            SetFocus(GetDlgItem(window, 101));
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == 103) {
                char question[256];
                GetDlgItemTextA(window, 101, question, sizeof question);
                int answer = MessageBoxA(window, question, "Fixture Question", MB_YESNO | MB_ICONQUESTION);
                SetDlgItemTextA(window, 100, answer == IDYES ? "yes" : "no");
            } else if (LOWORD(wParam) == 105) {
                ExitProcess(exitCode);
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(7);
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    exitCode = static_cast<UINT>(strtoul(commandLine, nullptr, 0));
    WNDCLASSA wc = {};
    wc.lpfnWndProc = FixtureProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "UiautoFixture";
    RegisterClassA(&wc);
    CreateWindowExA(0, "UiautoFixture", "Fixture", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 260, 240,
                    nullptr, nullptr, instance, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}
