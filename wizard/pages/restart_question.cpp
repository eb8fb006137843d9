// The restart question after the wizard.
#include "model/language_pack.h"
#include "model/messages.h"
#include "resources/resource_ids.h"
#include "base/run_state.h"
#include "wizard/layout/controls.h"
#include "wizard/markup/render_markup.h"
#include "wizard/pages/pages.h"
#include "wizard/sequencer/page_common.h"
#include "wizard/wizard_state.h"

// Button and text captions come from the language pack; EndDialog hands the pressed button's ID
// back to the caller of the dialog. Every message not handled here, and every other command, goes
// to HandleRichTextNotify, which lets the markup text control work inside the dialog.
INT_PTR CALLBACK RestartQuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            SetChildFonts(dialog, Wizard.dialogFont);
            SetWindowTextA(dialog, GetText(TextsMessages, MsgSetupTitle));
            SetDlgItemTextA(dialog, IDOK, GetText(TextsButtons, 6));
            SetDlgItemTextA(dialog, IDCANCEL, GetText(TextsButtons, 2));
            RenderMarkup(GetDlgItem(dialog, IDC_RESTART_TEXT), GetText(TextsFinish, 8));
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            break;
    }
    return HandleRichTextNotify(dialog, message, wParam, lParam);
}
