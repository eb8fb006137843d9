// The finish page: success or the failure of the run, view and launch offers.
#include "container/block_loader.h"
#include "base/files.h"
#include "engine/file_table.h"
#include "engine/programs.h"
#include "engine/run_journal.h"
#include "model/language_pack.h"
#include "model/messages.h"
#include "base/run_failure.h"
#include "base/run_state.h"
#include "wizard/markup/render_markup.h"
#include "wizard/pages/pages.h"
#include "wizard/sequencer/page_common.h"
#include "wizard/wizard_state.h"

namespace {

const int kViewButton = 1014;
const int kLaunchCheck = 1015;
// Each half of the report buffer: the reason fills the first, the formatted report the second, and
// Append never writes past one half.
const int kReportHalf = 1024;
const int kSystemTextSize = 500;

// Walks every entry of CurrentFiles with NextEntry and reports whether any is still
// PlacementNotPlaced; with a count of zero it returns false.
bool AnyEntryNotPlaced() {
    const uint8_t* entry = CurrentFiles.firstEntry;
    for (uint32_t i = 0; i < CurrentFiles.count; ++i, entry = NextEntry(const_cast<uint8_t*>(entry)))
        if (EntryHeader(entry)->kind == PlacementNotPlaced) return true;
    return false;
}

// The child's screen rectangle mapped, as two corner points, into page client coordinates; all
// zeros when the page has no such child.
RECT ChildRect(HWND page, int id) {
    RECT r = {0, 0, 0, 0};
    HWND child = GetDlgItem(page, id);
    if (!child) return r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Appends to a NUL-terminated buffer of kReportHalf bytes, truncating: with 1,000 bytes used, at
// most 23 more characters fit before the NUL.
void Append(char* buffer, const char* text) {
    int used = lstrlenA(buffer);
    lstrcpynA(buffer + used, text, kReportHalf - used);
}

}  // namespace

// Fills `reason` (kReportHalf bytes). A system error gives detail, ": " and the system message.
// Invalid data gives the optional detail, the status and any stream error in hex, so 0x1F reads "
// (error 001F)". Anything else gives the status alone.
void BuildFailureReason(char* reason) {
    reason[0] = 0;
    if (Failure.RunError == kRunErrorSystem) {
        Append(reason, Failure.ErrorDetail);
        Append(reason, ": ");
        char system[kSystemTextSize];
        // Stays empty when FormatMessageA finds no text, and the reason then ends in ": ".
        system[0] = 0;
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       Failure.SystemError, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), system,
                       kSystemTextSize, nullptr);
        Append(reason, system);
        return;
    }
    char status[kStatusTextSize];
    FormatStatusText(status, unsigned(Failure.RunError));
    if (Failure.RunError == MsgInvalidData) {
        if (Failure.ErrorDetail[0]) {
            Append(reason, Failure.ErrorDetail);
            Append(reason, ": ");
        }
        Append(reason, status);
        if (Failure.lastStreamError != 0) {
            char code[32];
            wsprintfA(code, " (error %4.4X)", Failure.lastStreamError);
            Append(reason, code);
        }
        return;
    }
    Append(reason, status);
}

// Order matters: a non-empty finish text 9 asks for a restart, any failure cancels it, and only
// then does an unplaced entry become MsgAccessDenied, so RestartNeeded stays as set.
void SettleRunOutcome() {
    if (GetText(TextsFinish, 9)[0]) Run.RestartNeeded = RestartPendingFiles;
    if (Failure.RunError != 0) Run.RestartNeeded = RestartNone;
    if (Failure.RunError == 0 && AnyEntryNotPlaced()) Fail(MsgAccessDenied);
}

namespace {

// Hides the second and third texts and stretches the first, at its width, down to the third's
// bottom, so the report takes the space of all three.
void ShowFailure(HWND page) {
    ShowWindow(GetDlgItem(page, IdPageText0 + 1), SW_HIDE);
    ShowWindow(GetDlgItem(page, IdPageText0 + 2), SW_HIDE);
    RECT first = ChildRect(page, IdPageText0), last = ChildRect(page, IdPageText0 + 2);
    HWND report = GetDlgItem(page, IdPageText0);
    if (report)
        SetWindowPos(report, nullptr, 0, 0, first.right - first.left, last.bottom - first.top,
                     SWP_NOMOVE | SWP_NOZORDER);
    Run.UserCancelled = true;
    // Below the reason: what the run had done was undone (no text without one in the pack).
    if (Journal.undone)
        RenderMarkup(GetDlgItem(page, IdPageText0 + 3), GetText(TextsFinish, kFinishRolledBack));
    if (Failure.RunError == MsgNotCompleted) {
        RenderMarkup(report, GetText(TextsMessages, MsgNotCompleted));
        return;
    }
    char* buffer = nullptr;
    // One buffer split in halves; if it cannot be allocated, the report keeps the text it already
    // had.
    if (!BufferAlloc(&buffer, 2 * kReportHalf)) return;
    char* reason = buffer;
    char* text = buffer + kReportHalf;
    BuildFailureReason(reason);
    FormatStringText(text, kReportHalf, GetText(TextsFinish, 5), reason);  // 6/5 takes the reason
    RenderMarkup(report, text);
    BufferFree(&buffer);
}

// The view button needs OfferView and a caption; the launch check needs no pending restart,
// OfferRun and a caption. Without the button and finish text 3, the check moves up to the button's
// row.
void ShowSuccess(HWND page) {
    bool viewShown = false;
    const char* viewCaption = GetText(TextsFinish, 6);
    if ((CurrentPack->PackFlags & OfferView) && viewCaption[0]) {
        SetDlgItemTextA(page, kViewButton, viewCaption);
        ShowWindow(GetDlgItem(page, kViewButton), SW_SHOW);
        viewShown = true;
    }
    const char* runCaption = GetText(TextsFinish, 7);
    if (Run.RestartNeeded == RestartNone && (CurrentPack->PackFlags & OfferRun) && runCaption[0]) {
        HWND check = GetDlgItem(page, kLaunchCheck);
        SetWindowTextA(check, runCaption);
        ShowWindow(check, SW_SHOW);
        if (!viewShown && !GetText(TextsFinish, 3)[0]) {
            RECT view = ChildRect(page, kViewButton), own = ChildRect(page, kLaunchCheck);
            SetWindowPos(check, nullptr, own.left, view.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            RenderMarkup(GetDlgItem(page, IdPageText0 + 1), GetText(TextsFinish, 4));
            RenderMarkup(GetDlgItem(page, IdPageText0 + 2), "");
        }
    }
    RenderMarkup(GetDlgItem(page, IdPageText0 + 3), "");
    RunStagePrograms(2, StageAllEntries, false);
}

}  // namespace

INT_PTR CALLBACK FinishPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // The outcome is settled first, because Failure.RunError then chooses between success and
        // failure; both offers are hidden so that only ShowSuccess shows them.
        case WM_INITDIALOG:
            SettleRunOutcome();
            PageCommonProc(page, message, wParam, lParam);
            ApplyPageTexts(page, ButtonNextEnabled | ButtonCancelWithoutQuestion);
            RenderMarkup(GetDlgItem(page, IdPageText0 + 3), "");
            ShowWindow(GetDlgItem(page, kViewButton), SW_HIDE);
            CheckDlgButton(page, kLaunchCheck, Run.LaunchChecked ? BST_CHECKED : BST_UNCHECKED);
            ShowWindow(GetDlgItem(page, kLaunchCheck), SW_HIDE);
            if (Failure.RunError == 0)
                ShowSuccess(page);
            else
                ShowFailure(page);
            if (Wizard.nextButton) SetFocus(Wizard.nextButton);
            // FALSE keeps the dialog manager from moving focus away from the Next button set
            // above.
            return FALSE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IdNext:
                case IdCancel:
                    Wizard.PageResult = PageCancel;
                    return ClaimCommand(page);
                case kViewButton:
                    RunStagePrograms(4, StageDocumentsOnly, false);
                    return ClaimCommand(page);
                // Keeps Run.LaunchChecked in step with the box, which was set from it when the
                // page opened.
                case kLaunchCheck:
                    Run.LaunchChecked = IsDlgButtonChecked(page, kLaunchCheck) == BST_CHECKED;
                    return ClaimCommand(page);
            }
            break;
    }
    return PageCommonProc(page, message, wParam, lParam);
}
