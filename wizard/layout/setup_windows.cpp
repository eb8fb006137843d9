#include "wizard/layout/setup_windows.h"

#include "container/block_loader.h"
#include "model/language_pack.h"
#include "model/messages.h"
#include "startup/run_state.h"
#include "wizard/wizard_state.h"

const char kBackgroundClassName[] = "TovraClass";

static const int kIconGroup = 800;
static const DWORD kWindowedStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

ATOM RegisterBackgroundClass() {
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = BackgroundProc;
    wc.hInstance = Run.instance;
    wc.hIcon = LoadIconA(Run.instance, MAKEINTRESOURCEA(kIconGroup));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    wc.lpszClassName = kBackgroundClassName;
    return RegisterClassA(&wc);
}

LRESULT CALLBACK BackgroundProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        // The painted full-screen background comes with the background painting work; until
        // then the client area is filled plainly.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
        EndPaint(window, &ps);
        return 0;
    }
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            if (Wizard.buttonBar)
                PostMessageA(Wizard.buttonBar, WM_COMMAND, IDCANCEL, 0);
            else
                Wizard.PageResult = PageCancel;
            return 0;
        }
        break;
    case kInstanceQueryMessage:
        if (wParam == kInstanceQueryWParam && lParam == kInstanceQueryLParam) return LRESULT(Run.instanceToken);
        break;
    case WM_NCDESTROY:
        PostQuitMessage(0);
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool OpenSetupWindows() {
    // Windowed placement: a captioned window whose client area is the layout's size, centred.
    int width = Data.layout ? Data.layout->width : 490;
    int height = Data.layout ? Data.layout->height : 348;
    RECT outer = {0, 0, width, height};
    AdjustWindowRectEx(&outer, kWindowedStyle, FALSE, 0);
    int outerWidth = outer.right - outer.left, outerHeight = outer.bottom - outer.top;
    int dx = (Run.screenWidth - outerWidth) / 2, dy = (Run.screenHeight - outerHeight) / 2;
    if (dx < 0) dx = 0;
    if (dy < 0) dy = 0;
    Wizard.backgroundWindow =
        CreateWindowExA(0, kBackgroundClassName, GetText(TextsMessages, MsgSetupTitle), kWindowedStyle,
                        outer.left + dx, outer.top + dy, outerWidth, outerHeight, nullptr, nullptr, Run.instance, nullptr);
    if (!Wizard.backgroundWindow) return false;
    // The setup window with its button bar, banner and pages comes with the wizard work.
    ShowWindow(Wizard.backgroundWindow, SW_SHOWNORMAL);
    UpdateWindow(Wizard.backgroundWindow);
    return true;
}
