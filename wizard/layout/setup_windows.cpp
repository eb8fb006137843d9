/*
 * Creates and runs the wizard's windows. A background window of kBackgroundClassName is either
 * full screen or a centred captioned frame, and a setup dialog is owned by it. Inside the setup
 * dialog sit a banner strip, a side panel strip and a button bar, and each of these modeless
 * dialogs stores its handle in Wizard on WM_INITDIALOG and clears it on WM_NCDESTROY. Keyboard
 * commands and close boxes are forwarded to the button bar, which lets the current page dialog
 * claim each command before setting Wizard.PageResult. The focus is remembered across activation
 * changes, and OpenSetupWindows fails when no layout is loaded or when a reachable page kind has
 * no frame.
 */
#include "wizard/layout/setup_windows.h"

#include "container/block_loader.h"
#include "format/install_data_checks.h"
#include "model/language_pack.h"
#include "model/messages.h"
#include "resources/resource_ids.h"
#include "base/run_log.h"
#include "base/run_state.h"
#include "wizard/layout/controls.h"
#include "wizard/paint/background.h"
#include "wizard/paint/pictures.h"
#include "wizard/sequencer/page_common.h"
#include "wizard/wizard_state.h"

const char kBackgroundClassName[] = "TovraClass";

namespace {

// Windowed mode has a caption but no sizing border or maximize box, so the client area stays the
// layout's size.
const DWORD kWindowedStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
const DWORD kFullScreenFramedStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
const DWORD kFullScreenPopupStyle = WS_POPUP | WS_CLIPCHILDREN;
// In full-screen mode PlaceSetupWindow computes the setup dialog's outer size from this style.
const DWORD kSetupDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

INT_PTR CALLBACK SetupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ButtonBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BannerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SidePanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// These accessors dereference Data.layout without a check, so callers need a loaded layout.
int LayoutWidth() { return Data.layout->width; }
int LayoutHeight() { return Data.layout->height; }
int ButtonBarHeight() { return Data.layout->buttonBarHeight; }

// Sets a dialog procedure's message result and returns TRUE.
INT_PTR DialogResult(HWND dialog, LRESULT result) {
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
    return TRUE;
}

void PlaceSetupWindow(HWND window) {
    int width = LayoutWidth(), height = LayoutHeight();
    // Full screen centres the dialog on the screen centre, then clamps it inside the background.
    // For example, with centreX 960, cx 506 and a background 800 wide, x is 960 - 253 = 707, which
    // is clamped to 800 - 506 = 294.
    if (Wizard.fullScreen) {
        RECT background;
        GetWindowRect(Wizard.backgroundWindow, &background);
        RECT outer = {0, 0, width, height};
        AdjustWindowRectEx(&outer, kSetupDialogStyle, FALSE, 0);
        int cx = outer.right - outer.left, cy = outer.bottom - outer.top;
        int bw = background.right - background.left, bh = background.bottom - background.top;
        int x = Wizard.centreX - cx / 2, y = Wizard.centreY - cy / 2;
        if (x > bw - cx) x = bw - cx;
        if (y > bh - cy) y = bh - cy;
        // The clamp to 0 comes last, so a dialog larger than the background keeps its top-left
        // corner visible.
        if (x < 0) x = 0;
        if (y < 0) y = 0;
        SetWindowPos(window, nullptr, x, y, cx, cy, SWP_NOZORDER);
    } else {
        // In windowed mode the dialog fills the client area, which OpenSetupWindows sized to the
        // layout.
        SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOZORDER);
    }
}

// The top-level window that the system activates: the background in windowed mode, the setup
// window (a dialog of its own) in full-screen mode.
HWND WizardFrame() { return Wizard.fullScreen ? Wizard.setupWindow : Wizard.backgroundWindow; }

bool CanTakeFocus(HWND control) {
    return control && Wizard.setupWindow && IsChild(Wizard.setupWindow, control) &&
           IsWindowVisible(control) && IsWindowEnabled(control);
}

// The keyboard follows the frame's activation. A deactivated window forgets which of its controls
// had the focus, and the background is no dialog that would remember it: after a message box or
// the Browse dialog it would take the focus itself, and Enter, Tab, Esc and Alt+letter would go
// nowhere. So the control is remembered on deactivation and given the focus back on activation;
// when it is gone (the page changed meanwhile), the page's default button takes it. True when a
// control was given the focus, so the frame's default handling must not take it.
bool FollowActivation(WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Only a control that could take the focus again is remembered; anything else clears the
        // memory.
        Wizard.focusControl = CanTakeFocus(focus) ? focus : nullptr;
        return false;
    }
    if (HIWORD(wParam) || !Wizard.setupWindow || !IsWindowVisible(Wizard.setupWindow))
        return false;  // minimized, or closing
    HWND target = Wizard.focusControl;
    if (!CanTakeFocus(target))
        target = CanTakeFocus(Wizard.nextButton) ? Wizard.nextButton : Wizard.cancelButton;
    if (!CanTakeFocus(target)) return false;
    SetFocus(target);
    return true;
}

// The close box of a layout without a button bar: no question to ask.
void CancelWithoutButtons() {
    // Unlike an answered question in CancelAsked, this path does not set Run.UserCancelled.
    Wizard.PageResult = PageCancel;
    LogUserCancel();
}

INT_PTR CALLBACK SetupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            Wizard.setupWindow = window;
            PlaceSetupWindow(window);
            LOGFONTA font;
            CopyMemory(&font, &Data.layout->font, sizeof font);
            // The face name comes from layout data, so its last character is forced to a
            // terminator before the font is created.
            font.lfFaceName[LF_FACESIZE - 1] = 0;
            // The font must exist before the button bar is created, because CreateLayoutControls
            // gives it to each new control.
            Wizard.dialogFont = CreateFontIndirectA(&font);
            CreateDialogParamA(Run.instance, MAKEINTRESOURCEA(IDD_HIDDEN_STRIP), window, BannerProc, 0);
            CreateDialogParamA(Run.instance, MAKEINTRESOURCEA(IDD_HIDDEN_STRIP), window, SidePanelProc, 0);
            CreateDialogParamA(Run.instance, MAKEINTRESOURCEA(IDD_CHILD_FRAME), window, ButtonBarProc, 0);
            PostMessageA(window, WM_NCACTIVATE, TRUE, 0);  // draw the caption active
            return TRUE;
        }
        case WM_COMMAND:
            // Keyboard commands of the dialog (Enter, Escape) act like the button bar's buttons.
            if (Wizard.buttonBar) PostMessageA(Wizard.buttonBar, WM_COMMAND, wParam, lParam);
            break;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_MINIMIZE) {
                ShowWindow(Wizard.backgroundWindow, SW_MINIMIZE);
                return FALSE;
            }
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                if (Wizard.buttonBar) {
                    // Routing Close through the button bar's Cancel means the cancel question is
                    // still asked.
                    PostMessageA(Wizard.buttonBar, WM_COMMAND, IDCANCEL, 0);
                    return DialogResult(window, 0);
                }
                CancelWithoutButtons();
                return FALSE;
            }
            return FALSE;
        case WM_ACTIVATE:
            // Only in full screen is the setup dialog the frame the system activates; in windowed
            // mode BackgroundProc handles this.
            if (Wizard.fullScreen && FollowActivation(wParam)) return DialogResult(window, 0);
            break;
        case WM_NCDESTROY:
            // The dialog font is freed here, when the setup dialog goes away.
            DeleteGdiObject(&Wizard.dialogFont);
            Wizard.setupWindow = nullptr;
            return FALSE;
    }
    // Anything not handled above goes to the shared rich text notification handling.
    return HandleRichTextNotify(window, message, wParam, lParam);
}

void CancelAsked() {
    // A layout that asks no question cancels at once.
    if (Wizard.ButtonMask & ButtonCancelWithoutQuestion) {
        Wizard.PageResult = PageCancel;
        LogUserCancel();
        return;
    }
    // The cancel takes effect only when AskThenInform returns true; otherwise PageResult stays as
    // it was and the page remains.
    if (AskThenInform(MsgCancelQuestion, MsgNotCompleted)) {
        Wizard.PageResult = PageCancel;
        Run.UserCancelled = true;
        LogUserCancel();
    }
}

INT_PTR CALLBACK ButtonBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The bar colour is read from the layout on every message instead of being cached.
    COLORREF barColour = Data.layout->buttonBarColour;
    switch (message) {
        case WM_INITDIALOG:
            Wizard.buttonBar = window;
            Wizard.barBrush = SolidBrushOr(barColour, COLOR_BTNFACE);
            // Records start at the buttonBarControls offset inside Data.setupLayout. Input-like
            // rich text on the bar uses the system edit colour.
            CreateLayoutControls(
                window, Data.layout->buttonBarControlCount,
                reinterpret_cast<const ControlRecord*>(Data.setupLayout + Data.layout->buttonBarControls),
                barColour, kDefaultColour);
            // These handles are cached for FollowActivation and are null when the layout has no
            // such control.
            Wizard.nextButton = GetDlgItem(window, IdNext);
            Wizard.cancelButton = GetDlgItem(window, IdCancel);
            // Button texts are taken by index: 0 for Back, 1 for Next, 2 for Cancel.
            SetDlgItemTextA(window, IdBack, GetText(TextsButtons, 0));
            SetDlgItemTextA(window, IdNext, GetText(TextsButtons, 1));
            SetDlgItemTextA(window, IdCancel, GetText(TextsButtons, 2));
            // The bar is docked to the bottom of the layout area and spans its full width.
            SetWindowPos(window, nullptr, 0, LayoutHeight() - ButtonBarHeight(), LayoutWidth(),
                         ButtonBarHeight(), SWP_NOZORDER);
            return TRUE;
        case WM_PAINT:
            if (Data.layout->frameFlags & FrameButtonBarEtchedLine) {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(window, &ps);
                RECT edge;
                GetClientRect(window, &edge);
                // The etched line is the bar's top 2 rows.
                edge.bottom = edge.top + 2;
                RECT none = {0, 0, 0, 0};
                PaintPanel(dc, nullptr, none, &edge, barColour, false);
                EndPaint(window, &ps);
                return TRUE;
            }
            break;
        case WM_COMMAND: {
            // The page sees every command first; a non-zero answer means it took it over.
            if (Wizard.pageDialog && SendMessageA(Wizard.pageDialog, WM_COMMAND, wParam, lParam)) return TRUE;
            switch (LOWORD(wParam)) {
                case IdNext:
                    Wizard.PageResult = PageNext;
                    break;
                case IdBack:
                    Wizard.PageResult = PageBack;
                    break;
                case IdCancel:
                    CancelAsked();
                    break;
            }
            // Every command counts as handled here, including ids other than the three buttons.
            return TRUE;
        }
        case WM_NCDESTROY:
            DeleteGdiObject(&Wizard.barBrush);
            Wizard.buttonBar = nullptr;
            Wizard.nextButton = Wizard.cancelButton = nullptr;
            return FALSE;
    }
    // Colour messages are answered only when the bar has its own colour; otherwise the dialog's
    // default colours stand.
    if (IsColourMessage(message) && barColour != kDefaultColour) {
        SetBkColor(reinterpret_cast<HDC>(wParam), barColour);
        return reinterpret_cast<INT_PTR>(Wizard.barBrush);
    }
    return HandleRichTextNotify(window, message, wParam, lParam);
}

// Where a picture goes in a strip of this client size.
typedef RECT (*PicturePlaceFunction)(const Picture& picture, int clientWidth, int clientHeight,
                                     const PageFrameRecord* frame);

// With centring, the vertical margin m is also used as the left inset when it is positive. For
// example, a 58-high strip and a 48-high picture give m = 5 and x = 5. Right alignment then
// mirrors x: with cw 500 and width 100, x is 395. A picture taller than the strip gives a negative
// m and x 0.
RECT BannerPicturePlace(const Picture& picture, int cw, int ch, const PageFrameRecord* frame) {
    int m = 0, x = 0;
    if (frame->flags & FrameBannerCentred) {
        m = (ch - picture.height) / 2;
        if (m > 0) x = m;
    }
    if (frame->flags & FrameBannerRight) x = cw - picture.width - x;
    return {x, m, x + picture.width, m + picture.height};
}

RECT SidePicturePlace(const Picture& picture, int cw, int ch, const PageFrameRecord* frame) {
    if (frame->flags & FrameSideCentred) {
        int dx = (cw - picture.width) / 2, dy = (ch - picture.height) / 2;
        return {dx, dy, dx + picture.width, dy + picture.height};
    }
    // Without centring, the picture sits at the top left and its rectangle is cut to the client
    // size.
    return {0, 0, picture.width < cw ? picture.width : cw, picture.height < ch ? picture.height : ch};
}

// Paints a strip's picture and its etched edge (the right 2 columns or the bottom 2 rows).
// False when there is neither, so the dialog paints itself.
bool PaintStrip(HWND window, uint32_t pictureIndex, PicturePlaceFunction place, bool withEdge,
                bool edgeOnRight, COLORREF colour, bool sunken, const PageFrameRecord* frame) {
    RECT client;
    GetClientRect(window, &client);
    RECT edge = client;
    // The edge is the right 2 columns for the side panel and the bottom 2 rows for the banner.
    if (edgeOnRight)
        edge.left = edge.right - 2;
    else
        edge.top = edge.bottom - 2;
    Picture picture;
    bool hasPicture = GetPicture(pictureIndex, &picture);
    if (!hasPicture && !withEdge) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT where = {0, 0, 0, 0};
    if (hasPicture) where = place(picture, client.right, client.bottom, frame);
    PaintPanel(dc, hasPicture ? &picture : nullptr, where, withEdge ? &edge : nullptr, colour,
               hasPicture && sunken);
    EndPaint(window, &ps);
    return true;
}

INT_PTR CALLBACK BannerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The frame is looked up on each message, so the strip follows page changes. A null frame
    // leaves painting and colours to the defaults.
    const PageFrameRecord* frame = CurrentPageFrame();
    switch (message) {
        case WM_INITDIALOG:
            Wizard.banner = window;
            // Both strips start hidden when created.
            ShowWindow(window, SW_HIDE);
            return TRUE;
        case WM_PAINT:
            if (frame &&
                PaintStrip(window, frame->bannerPicture, BannerPicturePlace, frame->flags & FrameBannerEdge,
                           false, frame->bannerColour, frame->flags & FrameBannerSunken, frame))
                return TRUE;
            break;
        case WM_NCDESTROY:
            DeleteGdiObject(&Wizard.bannerBrush);
            Wizard.banner = nullptr;
            return FALSE;
    }
    // Colour messages are taken over only when the banner sets a background or text colour, and
    // each is applied only when it is set.
    if (IsColourMessage(message) && frame &&
        !(frame->bannerColour == kDefaultColour && frame->bannerTextColour == kDefaultColour)) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        if (frame->bannerTextColour != kDefaultColour) SetTextColor(dc, frame->bannerTextColour);
        if (frame->bannerColour != kDefaultColour) SetBkColor(dc, frame->bannerColour);
        return reinterpret_cast<INT_PTR>(Wizard.bannerBrush);
    }
    return HandleRichTextNotify(window, message, wParam, lParam);
}

INT_PTR CALLBACK SidePanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const PageFrameRecord* frame = CurrentPageFrame();
    switch (message) {
        case WM_INITDIALOG:
            Wizard.sidePanel = window;
            ShowWindow(window, SW_HIDE);
            return TRUE;
        case WM_PAINT:
            if (frame &&
                PaintStrip(window, frame->sidePanelPicture, SidePicturePlace, frame->flags & FrameSideEdge,
                           true, frame->sidePanelColour, frame->flags & FrameSideSunken, frame))
                return TRUE;
            break;
        case WM_NCDESTROY:
            DeleteGdiObject(&Wizard.sideBrush);
            Wizard.sidePanel = nullptr;
            return FALSE;
    }
    // The side panel overrides only its background colour; text colour is left alone.
    if (IsColourMessage(message) && frame && frame->sidePanelColour != kDefaultColour) {
        SetBkColor(reinterpret_cast<HDC>(wParam), frame->sidePanelColour);
        return reinterpret_cast<INT_PTR>(Wizard.sideBrush);
    }
    return HandleRichTextNotify(window, message, wParam, lParam);
}

// Message boxes are owned by the setup window when it exists, else by the background, which may
// also be null.
HWND MessageOwnerWindow() { return Wizard.setupWindow ? Wizard.setupWindow : Wizard.backgroundWindow; }

// Every page that the wizard may show (each pack's sequence, the preset page) must be a page
// kind with a PageFrame in the layout; without one the wizard cannot be shown.
bool PagesHaveFrames() {
    // One bit per frame slot, with bit n set when Data.pageFrames[n] exists.
    uint32_t frames = 0;
    for (int type = 0; type < kPageFrameSlots; ++type)
        if (Data.pageFrames[type]) frames |= 1u << type;
    // With a preset page only that page is checked, and the language packs' sequences are not
    // examined.
    if (Data.presetPage != kNoPresetPage) return PageHasFrame(Data.presetPage, frames);
    for (int k = 0; k < Data.languageCount; ++k)
        if (FirstPageWithoutFrame(Data.slots[k].pack.PageSequence, kPageSequenceSize, frames) >= 0)
            return false;
    return true;
}

}  // namespace

// A null brush means the system never erases the background, so in full screen all of it is
// painted in WM_PAINT.
ATOM RegisterBackgroundClass() {
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = BackgroundProc;
    wc.hInstance = Run.instance;
    wc.hIcon = LoadIconA(Run.instance, MAKEINTRESOURCEA(IDI_SETUP));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    wc.lpszClassName = kBackgroundClassName;
    return RegisterClassA(&wc);
}

LRESULT CALLBACK BackgroundProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            // Only full screen draws the background; windowed mode and a minimized window fall
            // through to DefWindowProcA.
            if (Wizard.fullScreen && !IsIconic(window)) {
                Picture picture;
                if (Data.backgroundPicture)
                    PictureFromDib(Data.backgroundPicture + kBitmapFileHeaderSize, &picture);
                PaintBackground(window, *Data.layout, Data.backgroundPicture ? &picture : nullptr,
                                Data.backgroundTitle,
                                reinterpret_cast<const BackgroundTitleStyle*>(Data.backgroundTitleStyle));
                // The setup window, frame included, is invalidated so that it is redrawn after the
                // background has been painted.
                if (Wizard.setupWindow)
                    RedrawWindow(Wizard.setupWindow, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
                return 0;
            }
            break;
        case WM_ACTIVATEAPP:
            // The setup dialog's caption is drawn active or inactive together with the
            // application.
            if (Wizard.setupWindow) PostMessageA(Wizard.setupWindow, WM_NCACTIVATE, wParam, 0);
            break;
        case WM_ACTIVATE:
            if (!Wizard.fullScreen) {
                // In windowed mode the background is the activated frame, so it restores the
                // remembered focus.
                if (FollowActivation(wParam)) return 0;
            } else if (LOWORD(wParam) == WA_ACTIVE && !HIWORD(wParam) && Wizard.setupWindow) {
                // Switched back to by the taskbar or Alt+Tab, the full-screen background hands the
                // activation on to the setup window (or its message box), which holds the controls.
                // A click leaves the background active, so that it can still be moved and sized.
                HWND popup = GetLastActivePopup(Wizard.setupWindow);
                if (IsWindowVisible(popup) && IsWindowEnabled(popup)) {
                    SetActiveWindow(popup);
                    return 0;
                }
            }
            break;
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_MAXIMIZE:
                case SC_RESTORE:
                    // Maximizing or restoring the background also shows the setup dialog normally.
                    if (Wizard.setupWindow) ShowWindow(Wizard.setupWindow, SW_SHOWNORMAL);
                    break;
                case SC_CLOSE:
                    // Close takes the same path as the setup dialog's close box: through Cancel
                    // when there is a bar, else straight to cancellation.
                    if (Wizard.buttonBar)
                        PostMessageA(Wizard.buttonBar, WM_COMMAND, IDCANCEL, 0);
                    else
                        CancelWithoutButtons();
                    return 0;
            }
            break;
        case kInstanceQueryMessage:
            // Only the exact wParam and lParam pair is answered with the token; any other use of
            // this message number gets default handling.
            if (wParam == kInstanceQueryWParam && lParam == kInstanceQueryLParam)
                return LRESULT(Run.instanceToken);
            break;
        case WM_NCDESTROY:
            // Destroying the background window ends the message loop.
            PostQuitMessage(0);
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool OpenInstanceWindow() {
    // A zero-size popup tool window of the background class, so it answers kInstanceQueryMessage
    // too. It is not shown here.
    Wizard.backgroundWindow = CreateWindowExA(WS_EX_TOOLWINDOW, kBackgroundClassName, nullptr, WS_POPUP, 0, 0,
                                              0, 0, nullptr, nullptr, Run.instance, nullptr);
    return Wizard.backgroundWindow != nullptr;
}

bool OpenSetupWindows() {
    // The message owner is set before any check can fail, so message boxes can look up an owner
    // even when no window opens.
    MessageOwner = MessageOwnerWindow;
    if (!Data.layout || !PagesHaveFrames()) return false;
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    Wizard.fullScreen = (Data.layout->flags & LayoutFullScreen) != 0;
    DWORD style;
    int x, y, width, height;
    if (Wizard.fullScreen) {
        style =
            (Data.layout->flags & LayoutCaptionedBackground) ? kFullScreenFramedStyle : kFullScreenPopupStyle;
        if (Data.layout->flags & LayoutStartMaximized) style |= WS_MAXIMIZE;
        x = y = 0;
        width = screenWidth;
        height = screenHeight;
    } else {
        // A captioned window whose client area is exactly the layout's size, centred.
        style = kWindowedStyle;
        RECT outer = {0, 0, LayoutWidth(), LayoutHeight()};
        AdjustWindowRectEx(&outer, style, FALSE, 0);
        width = outer.right - outer.left;
        height = outer.bottom - outer.top;
        // The window is centred on the screen, and a window larger than the screen gets an offset
        // of 0. For example, a screen 1920 wide and a window 520 wide give dx = 700.
        int dx = (screenWidth - width) / 2, dy = (screenHeight - height) / 2;
        x = outer.left + (dx > 0 ? dx : 0);
        y = outer.top + (dy > 0 ? dy : 0);
    }
    Wizard.backgroundWindow =
        CreateWindowExA(0, kBackgroundClassName, GetText(TextsMessages, MsgSetupTitle), style, x, y, width,
                        height, nullptr, nullptr, Run.instance, nullptr);
    if (!Wizard.backgroundWindow) return false;
    // The centre must be set before the setup dialog is created, because its WM_INITDIALOG calls
    // PlaceSetupWindow, which reads it.
    Wizard.centreX = screenWidth / 2;
    Wizard.centreY = screenHeight / 2;
    // Full screen uses a template of its own; windowed mode puts the setup dialog in the same
    // child frame template that the button bar uses.
    int setupTemplate = Wizard.fullScreen ? IDD_FULLSCREEN_FRAME : IDD_CHILD_FRAME;
    if (!CreateDialogParamA(Run.instance, MAKEINTRESOURCEA(setupTemplate), Wizard.backgroundWindow,
                            SetupWindowProc, 0)) {
        // On failure the background is destroyed, and its WM_NCDESTROY posts the quit message.
        DestroyWindow(Wizard.backgroundWindow);
        Wizard.backgroundWindow = nullptr;
        return false;
    }
    ShowWindow(Wizard.backgroundWindow, SW_SHOWNORMAL);
    UpdateWindow(Wizard.backgroundWindow);
    // Opened from a program that keeps the foreground (a launcher, a deployment tool), the wizard
    // would start with an inactive caption and no focus: the keyboard would reach nothing.
    SetForegroundWindow(WizardFrame());
    return true;
}
