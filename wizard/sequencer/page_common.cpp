/*
 * Gives every wizard page its shared behaviour. PageCommonProc builds the page's brushes and
 * layout controls from the current PageFrame on WM_INITDIALOG. It answers colour messages with
 * those brushes, frees them on WM_NCDESTROY and passes all other messages to HandleRichTextNotify.
 * ApplyPageTexts sets the window captions, the page texts and the button captions, then calls
 * SetButtonStates, which records the mask in Wizard.ButtonMask and enables the button bar's
 * buttons. Rich edit notifications keep selections hidden and open clicked links through
 * OpenClickedLink.
 */
#include "wizard/sequencer/page_common.h"

#include <richedit.h>

#include "container/block_loader.h"
#include "base/files.h"
#include "engine/programs.h"
#include "format/install_data_checks.h"
#include "model/language_pack.h"
#include "model/macros.h"
#include "model/messages.h"
#include "base/run_state.h"
#include "wizard/layout/controls.h"
#include "wizard/markup/render_markup.h"
#include "wizard/wizard_state.h"

namespace {

const int kCaptionSize = 1024;
const int kLinkTextSize = 500;
const int kPageTextCount = 4;  // texts 2..5 go to controls 1000..1003

// The windowed caption under PageTitleInCaption: caption + " - " + title, cut to fit.
void SetJoinedCaption(const char* caption, const char* title) {
    char* joined = nullptr;
    // If the buffer cannot be had, the plain caption that ApplyPageTexts already set stays.
    if (!BufferAlloc(&joined, kCaptionSize)) return;
    lstrcpynA(joined, caption, kCaptionSize);
    int used = lstrlenA(joined);
    // Each copy gets only the room that is left, so the total with its terminator stays within
    // kCaptionSize; a long caption cuts the title short or drops it.
    lstrcpynA(joined + used, " - ", kCaptionSize - used);
    used = lstrlenA(joined);
    lstrcpynA(joined + used, title, kCaptionSize - used);
    SetWindowTextA(Wizard.backgroundWindow, joined);
    BufferFree(&joined);
}

// Opens the target of a clicked link: a markup link's target, else the link text itself.
void OpenClickedLink(HWND control, const ENLINK& link) {
    char text[kLinkTextSize];
    text[0] = 0;
    const char* target = FindLinkTarget(control, link.chrg.cpMin);
    if (target) {
        lstrcpynA(text, target, kLinkTextSize);
        // The target is expanded in place, in the same buffer.
        ExpandMacros(text, text, kLinkTextSize);
    } else {
        TEXTRANGEA range;
        range.chrg = link.chrg;
        // The range is clamped to 499 characters, so the text and its terminator fit the 500-byte
        // buffer.
        if (range.chrg.cpMax - range.chrg.cpMin > kLinkTextSize - 1)
            range.chrg.cpMax = range.chrg.cpMin + kLinkTextSize - 1;
        range.lpstrText = text;
        SendMessageA(control, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    }
    if (!text[0]) return;
    int length = lstrlenA(text);
    // The document type is the last four characters when they start with a dot, so "readme.txt"
    // gives ".txt". Otherwise it is ".htm": "page.html" ends in "html", not in a dot, and opens as
    // ".htm".
    const char* type = (length >= 4 && text[length - 4] == '.') ? text + length - 4 : ".htm";
    OpenDocument(text, type);
}

}  // namespace

INT_PTR PageCommonProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    const PageFrameRecord* frame = CurrentPageFrame();
    switch (message) {
        case WM_INITDIALOG: {
            // Without a frame both colours are the default, so the brushes take the system
            // colours.
            COLORREF pageColour = frame ? frame->pageColour : kDefaultColour;
            COLORREF editColour = frame ? frame->editColour : kDefaultColour;
            Wizard.pageBrush = SolidBrushOr(pageColour, COLOR_BTNFACE);
            Wizard.editBrush = SolidBrushOr(editColour, COLOR_WINDOW);
            Wizard.pageDialog = page;
            if (frame)
                CreateLayoutControls(page, frame->pageControlCount,
                                     reinterpret_cast<const ControlRecord*>(
                                         reinterpret_cast<const uint8_t*>(frame) + frame->pageControls),
                                     pageColour, editColour);
            int side = frame ? frame->sidePanelWidth : 0, banner = frame ? frame->bannerHeight : 0;
            // The page sits right of the side panel and below the banner, and takes the rest of
            // the layout above the button bar.
            SetWindowPos(page, nullptr, side, banner, WrappingDifference(Data.layout->width, side),
                         WrappingDifference(
                             WrappingDifference(Data.layout->height, Data.layout->buttonBarHeight), banner),
                         SWP_NOZORDER);
            return TRUE;
        }
        case WM_CTLCOLOREDIT:
            // A custom answer is given only when the frame sets an edit or text colour; FALSE
            // leaves the control's default colours.
            if (frame && !(frame->editColour == kDefaultColour && frame->pageTextColour == kDefaultColour)) {
                HDC dc = reinterpret_cast<HDC>(wParam);
                if (frame->pageTextColour != kDefaultColour) SetTextColor(dc, frame->pageTextColour);
                if (frame->editColour != kDefaultColour) SetBkColor(dc, frame->editColour);
                return reinterpret_cast<INT_PTR>(Wizard.editBrush);
            }
            return FALSE;
        case WM_NCDESTROY:
            DeleteGdiObject(&Wizard.pageBrush);
            DeleteGdiObject(&Wizard.editBrush);
            // pageDialog is cleared only if it still names this page, since ApplyPageTexts may
            // already have pointed it at a newer one.
            if (Wizard.pageDialog == page) Wizard.pageDialog = nullptr;
            return FALSE;
    }
    // The other colour messages use the page colour and pageBrush, under the same rule as edit
    // controls.
    if (IsColourMessage(message)) {
        if (frame && !(frame->pageColour == kDefaultColour && frame->pageTextColour == kDefaultColour)) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            if (frame->pageTextColour != kDefaultColour) SetTextColor(dc, frame->pageTextColour);
            if (frame->pageColour != kDefaultColour) SetBkColor(dc, frame->pageColour);
            return reinterpret_cast<INT_PTR>(Wizard.pageBrush);
        }
        return FALSE;
    }
    return HandleRichTextNotify(page, message, wParam, lParam);
}

void ApplyPageTexts(HWND page, uint32_t buttonMask) {
    Wizard.pageDialog = page;
    ClearLinks();
    const char* title = GetText(unsigned(Wizard.currentPageType), 0);
    const char* caption = GetText(TextsMessages, MsgSetupTitle);
    // The background window always gets the plain caption first; the joined caption replaces it
    // only for a windowed wizard with PageTitleInCaption.
    SetWindowTextA(Wizard.backgroundWindow, caption);
    bool titleInCaption = CurrentPack && (CurrentPack->PackFlags2 & PageTitleInCaption);
    // An empty title, text 0 of the page's section, leaves both captions as they are.
    if (title[0]) {
        if (Wizard.fullScreen)
            SetWindowTextA(Wizard.setupWindow, titleInCaption ? title : caption);
        else if (titleInCaption)
            SetJoinedCaption(caption, title);
    }
    for (int n = 0; n < kPageTextCount; ++n) {
        HWND control = GetDlgItem(page, IdPageText0 + n);
        // Pages without one of the controls 1000..1003 skip that text.
        if (control) RenderMarkup(control, GetText(unsigned(Wizard.currentPageType), unsigned(2 + n)));
    }
    // Back, Next and Cancel take button texts 0, 1 and 2.
    SetButtonText(1, 0);
    SetButtonText(2, 1);
    SetButtonText(4, 2);
    // On a preset page Cancel needs no question. At position 0 Back stays disabled whatever mask
    // the caller passed.
    if (Data.presetPage != kNoPresetPage) buttonMask |= ButtonCancelWithoutQuestion;
    if (Wizard.SequencePosition == 0) buttonMask &= ~uint32_t(ButtonBackEnabled);
    SetButtonStates(buttonMask);
}

void SetButtonStates(uint32_t buttonMask) {
    // The mask is stored even when there is no button bar to update.
    Wizard.ButtonMask = buttonMask;
    if (!Wizard.buttonBar) return;
    EnableWindow(GetDlgItem(Wizard.buttonBar, IdBack), (buttonMask & ButtonBackEnabled) != 0);
    EnableWindow(GetDlgItem(Wizard.buttonBar, IdNext), (buttonMask & ButtonNextEnabled) != 0);
    EnableWindow(GetDlgItem(Wizard.buttonBar, IdCancel), (buttonMask & ButtonCancelEnabled) != 0);
}

void SetButtonText(int which, unsigned index) {
    int id;
    switch (which) {
        case 1:
            id = IdBack;
            break;
        case 2:
            id = IdNext;
            break;
        case 4:
            id = IdCancel;
            break;
        default:
            return;
    }
    if (Wizard.buttonBar) SetDlgItemTextA(Wizard.buttonBar, id, GetText(TextsButtons, index));
}

INT_PTR ClaimCommand(HWND page) {
    // A dialog procedure's return value only says the message was handled; the result itself goes
    // in DWLP_MSGRESULT.
    SetWindowLongPtrA(page, DWLP_MSGRESULT, 1);
    return TRUE;
}

INT_PTR HandleRichTextNotify(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)window;
    (void)wParam;
    if (message != WM_NOTIFY) return FALSE;
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header || !header->hwndFrom || (header->code != EN_SELCHANGE && header->code != EN_LINK))
        return FALSE;
    char className[16];
    if (!GetClassNameA(header->hwndFrom, className, sizeof className)) return FALSE;
    // Only the first 8 characters are compared, without regard to case, so every class whose name
    // begins with "RichEdit" is accepted.
    className[8] = 0;
    if (lstrcmpiA(className, "RichEdit") != 0) return FALSE;

    if (header->code == EN_SELCHANGE) {
        // Display-only text never shows a selection.
        SendMessageA(header->hwndFrom, EM_SETSEL, WPARAM(-1), 0);
        SendMessageA(header->hwndFrom, EM_HIDESELECTION, TRUE, 0);
    } else {
        const ENLINK* link = reinterpret_cast<const ENLINK*>(lParam);
        // Only the release of the left button opens a link; presses and moves do nothing.
        if (link->msg == WM_LBUTTONUP) OpenClickedLink(header->hwndFrom, *link);
    }
    // Always FALSE, so the dialog's default handling still runs.
    return FALSE;
}
