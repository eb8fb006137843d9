/*
 * Builds child windows from a contiguous array of layout ControlRecords. Each record's kind
 * selects a window class, LayoutControlBox gives its rectangle, and the control gets the wizard's
 * dialog font. Rich text controls also get RichTextSubclassProc, with the replaced window
 * procedure kept in GWLP_USERDATA so that the subclass can forward to it, plus a background colour
 * and a notification mask. The remaining helpers destroy all children of a window or give them all
 * one font.
 */
#include "wizard/layout/controls.h"

#include <richedit.h>

#include "container/block_loader.h"
#include "format/install_data_checks.h"
#include "base/run_state.h"
#include "wizard/wizard_state.h"

namespace {

const uint32_t kInputLikeRichText = 0x1;  // ControlRecord options bit 0

// Kinds with no class here map to nullptr, and CreateLayoutControls skips those records without
// creating a window.
const char* ClassOfKind(uint16_t kind) {
    switch (kind) {
        case ControlStatic:
            return "STATIC";
        case ControlEdit:
            return "EDIT";
        case ControlPushButton:
        case ControlCheckBox:
        case ControlRadioButton:
        case ControlGroupBox:
            return "BUTTON";
        case ControlProgressBar:
            return "msctls_progress32";
        case ControlRichText:
            return RichTextClassName();
        default:
            return nullptr;
    }
}

void SetUpRichText(HWND control, const ControlRecord& record, COLORREF panelColour, COLORREF editColour) {
    // The replaced procedure goes into GWLP_USERDATA, where RichTextSubclassProc reads it on every
    // message. A rich text control's user data must therefore not be reused for anything else.
    LONG_PTR previous =
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RichTextSubclassProc));
    SetWindowLongPtrA(control, GWLP_USERDATA, previous);

    bool inputLike = (record.options & kInputLikeRichText) != 0;
    if (inputLike) {
        if (editColour != kDefaultColour) SendMessageA(control, EM_SETBKGNDCOLOR, 0, editColour);
    } else {
        // Display-only text falls back to the button-face colour so that it blends into its panel.
        // Input-like text keeps the control's own background unless editColour is set.
        COLORREF background = panelColour != kDefaultColour ? panelColour : GetSysColor(COLOR_BTNFACE);
        SendMessageA(control, EM_SETBKGNDCOLOR, 0, background);
    }
    LPARAM mask = 0;
    if (Run.richEdit20) {
        SendMessageA(control, EM_AUTOURLDETECT, TRUE, 0);
        mask = ENM_LINK;
    }
    // ENM_SELCHANGE also marks display-only text. The subclass checks it on WM_SETFOCUS to refuse
    // the focus, so dropping it would let such text show a caret.
    if (!inputLike) mask |= ENM_SELCHANGE;
    SendMessageA(control, EM_SETEVENTMASK, 0, mask);
}

}  // namespace

const char* RichTextClassName() { return Run.richEdit20 ? "RichEdit20A" : "RICHEDIT"; }

void CreateLayoutControls(HWND parent, int count, const ControlRecord* records, COLORREF panelColour,
                          COLORREF editColour) {
    // Data.layout is dereferenced by LayoutControlBox for every record.
    if (count <= 0 || !records || !Data.layout) return;
    for (int i = 0; i < count; ++i) {
        const ControlRecord& record = records[i];
        const char* className = ClassOfKind(record.kind);
        if (!className) continue;
        ControlBox box = LayoutControlBox(*Data.layout, record);
        HWND control =
            CreateWindowExA(record.exStyle, className, "", record.style, box.x, box.y, box.width, box.height,
                            parent, reinterpret_cast<HMENU>(uintptr_t(record.id)), Run.instance, nullptr);
        // A failed creation is skipped, and later records are still created.
        if (!control) continue;
        if (Wizard.dialogFont)
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(Wizard.dialogFont), FALSE);
        if (record.kind == ControlRichText) SetUpRichText(control, record, panelColour, editColour);
    }
}

LRESULT CALLBACK RichTextSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Without a stored procedure there is nothing to forward to, so every message gets 0.
    if (!previous) return 0;
    switch (message) {
        case WM_SETFOCUS:
            // Display-only text never takes the focus or shows a caret.
            if (SendMessageA(window, EM_GETEVENTMASK, 0, 0) & ENM_SELCHANGE) return 0;
            break;
        case WM_PAINT:
        case WM_ERASEBKGND:
            // A disabled rich text paints like an enabled one: it is only decoration.
            if (!IsWindowEnabled(window)) {
                // The control is enabled only around the original procedure's paint, so that it
                // draws in enabled colours, and is then disabled again.
                EnableWindow(window, TRUE);
                LRESULT result = CallWindowProcA(previous, window, message, wParam, lParam);
                EnableWindow(window, FALSE);
                // Marks the whole client area valid once this paint is done.
                if (message == WM_PAINT) ValidateRect(window, nullptr);
                return result;
            }
            break;
    }
    return CallWindowProcA(previous, window, message, wParam, lParam);
}

void DestroyChildControls(HWND window) {
    if (!window) return;
    for (HWND child = GetWindow(window, GW_CHILD); child;) {
        HWND next = GetWindow(child, GW_HWNDNEXT);  // taken before the child is gone
        DestroyWindow(child);
        child = next;
    }
}

void SetChildFonts(HWND window, HFONT font) {
    if (!window || !font) return;
    // No redraw is requested, so the new font shows only at each child's next repaint.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}
