#include "wizard/sequencer/sequencer.h"

#include <windows.h>

#include "wizard/wizard_state.h"

WizardState Wizard;

void PumpMessages(bool wait) {
    MSG msg;
    if (!wait && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
    do {
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            Wizard.PageResult = PageCancel;  // the quit message ends the wizard
            return;
        }
        const HWND dialogs[] = {Wizard.setupWindow, Wizard.pageDialog, Wizard.buttonBar, Wizard.banner,
                                Wizard.sidePanel};
        bool taken = false;
        for (HWND dialog : dialogs) {
            if (dialog && IsDialogMessageA(dialog, &msg)) {
                taken = true;
                break;
            }
        }
        if (!taken) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    } while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

void RunWizard() {
    // The page sequence comes with the wizard work; until then the wizard waits for Cancel or
    // the close box.
    Wizard.PageResult = PageWaiting;
    while (Wizard.PageResult == PageWaiting) PumpMessages(true);
}
