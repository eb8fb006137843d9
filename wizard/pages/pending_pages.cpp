// The progress and finish pages come with the installation work; until then a sequence
// that names them shows an empty page of that kind, with the buttons that kind has.
#include "wizard/pages/pages.h"
#include "wizard/pages/progress_display.h"
#include "wizard/sequencer/page_common.h"
#include "wizard/wizard_state.h"

bool WriteProtectedFound = false;

namespace {

INT_PTR EmptyPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, uint32_t buttonMask) {
    if (message == WM_INITDIALOG) {
        PageCommonProc(page, message, wParam, lParam);
        ApplyPageTexts(page, buttonMask);
        if (Wizard.nextButton) SetFocus(Wizard.nextButton);
        return FALSE;
    }
    return PageCommonProc(page, message, wParam, lParam);
}

}  // namespace

INT_PTR CALLBACK ProgressPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return EmptyPage(page, message, wParam, lParam, ButtonCancelEnabled);
}

INT_PTR CALLBACK FinishPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return EmptyPage(page, message, wParam, lParam, ButtonNextEnabled | ButtonCancelWithoutQuestion);
}

// The progress display comes with the progress page; until then nothing is shown.
void ShowProgress(int percent) { (void)percent; }
void ShowCurrentFile(const char* path) { (void)path; }
