#include "wizard/sequencer/sequencer.h"

#include "container/block_loader.h"
#include "base/files.h"
#include "container/hooks.h"
#include "engine/install_run.h"
#include "engine/programs.h"
#include "format/install_data_checks.h"
#include "integration/finish_run.h"
#include "model/language_pack.h"
#include "model/messages.h"
#include "resources/resource_ids.h"
#include "base/run_log.h"
#include "base/run_failure.h"
#include "base/run_state.h"
#include "wizard/layout/controls.h"
#include "wizard/markup/render_markup.h"
#include "engine/folder_checks.h"
#include "wizard/pages/pages.h"
#include "wizard/pages/progress_display.h"
#include "wizard/wizard_state.h"

WizardState Wizard = {};

const PageFrameRecord* CurrentPageFrame() {
    int type = Wizard.currentPageType;
    if (type < 0 || type >= kPageFrameSlots) return nullptr;
    return Data.pageFrames[type];
}

namespace {

const int kTitleSize = 1024;

// The page kind of each PageType (null: no page kind).
DLGPROC PageProcedure(int pageType) {
    switch (pageType) {
        case PageWelcome:
            return WelcomePage;
        case PageInformation:
            return InformationPage;
        case PageAgreement:
            return AgreementPage;
        case PageFolder:
            return FolderPage;
        case PageConfirmation:
            return ConfirmationPage;
        case PageProgress:
            return ProgressPage;
        case PageFinish:
            return FinishPage;
        case PageLanguage:
            return LanguagePage;
        default:
            return nullptr;
    }
}

// Entry `position` of the current pack's sequence; the end marker for anything past its end
// (a language switch may leave the position beyond a shorter sequence).
int SequenceEntry(int position) {
    for (int p = 0; p < kPageSequenceSize; ++p) {
        int entry = CurrentPack->PageSequence[p];
        if (p == position || entry == kPageSequenceEnd) return entry;
    }
    return kPageSequenceEnd;
}

// Banner controls and the page title for the new page.
void ShowBanner(const PageFrameRecord* frame) {
    DeleteGdiObject(&Wizard.bannerBrush);
    DestroyChildControls(Wizard.banner);
    int width = Data.layout->width;
    int side = frame ? frame->sidePanelWidth : 0;
    int height = frame ? frame->bannerHeight : 0;
    if (!Wizard.banner) return;
    if (height == 0) {
        ShowWindow(Wizard.banner, SW_HIDE);
        return;
    }
    COLORREF colour = frame->bannerColour;
    Wizard.bannerBrush = SolidBrushOr(colour, COLOR_BTNFACE);
    CreateLayoutControls(Wizard.banner, frame->bannerControlCount,
                         reinterpret_cast<const ControlRecord*>(reinterpret_cast<const uint8_t*>(frame) +
                                                                frame->bannerControls),
                         colour, kDefaultColour);
    unsigned section = unsigned(Wizard.currentPageType);
    const char* title = GetText(section, 0);
    if (title[0] == '<') {
        RenderMarkup(GetDlgItem(Wizard.banner, IdBannerTitle), title);
    } else {
        char* bold = nullptr;
        if (BufferAlloc(&bold, kTitleSize)) {
            lstrcpynA(bold, "<b>", kTitleSize);
            lstrcpynA(bold + 3, title, kTitleSize - 7);
            lstrcatA(bold, "</b>");
            RenderMarkup(GetDlgItem(Wizard.banner, IdBannerTitle), bold);
            BufferFree(&bold);
        }
    }
    RenderMarkup(GetDlgItem(Wizard.banner, IdBannerSubtitle), GetText(section, 1));
    SetWindowPos(Wizard.banner, nullptr, side, 0, WrappingDifference(width, side), height, SWP_NOZORDER);
    ShowWindow(Wizard.banner, SW_SHOW);
    UpdateWindow(Wizard.banner);
}

void ShowSidePanel(const PageFrameRecord* frame) {
    DeleteGdiObject(&Wizard.sideBrush);
    if (!Wizard.sidePanel) return;
    int width = frame ? frame->sidePanelWidth : 0;
    if (width == 0) {
        ShowWindow(Wizard.sidePanel, SW_HIDE);
        return;
    }
    COLORREF colour = frame->sidePanelColour;
    Wizard.sideBrush = SolidBrushOr(colour, COLOR_BTNFACE);
    SetWindowPos(Wizard.sidePanel, nullptr, 0, 0, width,
                 WrappingDifference(Data.layout->height, Data.layout->buttonBarHeight), SWP_NOZORDER);
    ShowWindow(Wizard.sidePanel, SW_SHOW);
    UpdateWindow(Wizard.sidePanel);
}

// While the run works, waiting messages are looked for every kPumpMs rather than at every file
// or every few KB of data: each look is a round trip to the window system, and answering within
// a few hundredths of a second is all the window needs.
const DWORD kPumpMs = 10;
DWORD pumpedAt = 0;

void PumpWhileRunning() {
    DWORD tick = GetTickCount();
    if (tick - pumpedAt < kPumpMs) return;
    pumpedAt = tick;
    PumpMessages(false);
}

// The wizard's side of the run's hooks.
bool KeepAlive() {
    RefreshProgress(false);
    PumpWhileRunning();
    return Wizard.PageResult == PageWaiting;
}

bool CancelConfirmed() { return Wizard.PageResult == PageCancel; }

void ShowEntryTexts() {
    if (Wizard.banner) SetDlgItemTextA(Wizard.banner, IdBannerSubtitle, GetText(TextsProgress, 1));
    if (Wizard.pageDialog) SetDlgItemTextA(Wizard.pageDialog, IdPageText0 + 1, GetText(TextsProgress, 3));
}

// A temporary copy started from removable media asks for the disk of a missing data volume.
bool AskForDisk(unsigned disk) {
    char text[kStatusTextSize];
    FormatNumberText(text, kStatusTextSize, GetText(TextsMessages, MsgInsertDisk), disk);
    if (ShowMessage(MsgInsertDisk, text, MB_OKCANCEL | MB_ICONINFORMATION) == IDOK) return true;
    if (!AskThenInform(MsgCancelInstall, 0)) return true;  // "No" to giving up asks again
    Wizard.PageResult = PageCancel;
    LogUserCancel();
    return false;
}

// The end of a run: its finishing step, then the wizard moves on to its finish page (a preset
// page stays as it is).
void FinishRun() {
    RefreshProgress(true);
    FinishInstallRun();
    if (Data.presetPage == kNoPresetPage) SeekPage(PageFinish);
}

// A quiet run's keep-alive: its invisible window answers the query of a second start of the
// setup (a sent message) even while a long file is decoded. Posted messages wait for the step's
// end, as without the hook.
bool AnswerSentMessages() {
    DWORD tick = GetTickCount();
    if (tick - pumpedAt >= kPumpMs) {
        pumpedAt = tick;
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // sent messages are handled inside
    }
    return true;
}

// The whole run without a progress page: only pending messages are dispatched between steps.
void RunInstallUnattended() {
    if (!PrepareInstallRun()) return;
    while (InstallRunStep()) {
        MSG msg;
        DWORD tick = GetTickCount();
        bool due = tick - pumpedAt >= kPumpMs;
        if (due) pumpedAt = tick;
        while (due && PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (GetMessageA(&msg, nullptr, 0, 0) <= 0) break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (Wizard.PageResult == PageCancel && !CancelLocked) break;
    }
    // The buttons of the page just left still answer: a confirmed Cancel stops the run as it
    // would on the progress page, and the finish page then reports it. A disk request given up
    // has ended the step early, and so the loop, just the same.
    if (RunCancelled || (Wizard.PageResult == PageCancel && !CancelLocked)) {
        AbortInstallRun();
        ClearRunError();  // a stopped run reports the stop, whatever its last step recorded
        Fail(MsgNotCompleted);
    }
    FinishRun();
}

}  // namespace

void RunQuietly() {
    if (Data.presetPage != kNoPresetPage) return;  // a preset page alone installs nothing
    Hooks.keepAlive = AnswerSentMessages;
    int status = CheckFolderUnattended();
    if (status != 0)
        Fail(status);  // as the folder page would, the run never starts
    else
        RunInstallUnattended();
    SettleRunOutcome();
    if (Failure.RunError == 0) RunStagePrograms(2, StageAllEntries, false);
}

void PumpMessages(bool wait) {
    MSG msg;
    if (!wait && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
    do {
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            Wizard.PageResult = PageCancel;  // the quit message ends the wizard
            continue;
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

int ShowPage(DLGPROC procedure) {
    const PageFrameRecord* frame = CurrentPageFrame();
    ShowBanner(frame);
    ShowSidePanel(frame);
    if (Wizard.banner && IsWindowVisible(Wizard.banner)) InvalidateRect(Wizard.banner, nullptr, TRUE);
    if (Wizard.sidePanel && IsWindowVisible(Wizard.sidePanel))
        InvalidateRect(Wizard.sidePanel, nullptr, TRUE);

    Wizard.PageResult = PageWaiting;
    HWND page =
        CreateDialogParamA(Run.instance, MAKEINTRESOURCEA(IDD_CHILD_FRAME), Wizard.setupWindow, procedure, 0);
    if (!page) return PageCancel;
    bool redrawn = false;
    while (Wizard.PageResult == PageWaiting) {
        if (RunActive)
            PumpWhileRunning();
        else
            PumpMessages(true);
        if (Wizard.PageResult != PageWaiting || !RunActive) continue;
        if (!redrawn) {
            RedrawWindow(page, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            redrawn = true;
        }
        // The run is over, unless the user stopped it during the step (the decoder answers
        // messages): a stopped run is aborted below and has no finishing step.
        if (!InstallRunStep() && !RunCancelled) FinishRun();
    }
    // Left while the run is still going (stopped by the user, Cancel confirmed once a
    // LockCancel file is placed, or the quit message): the run is aborted now that no read is in
    // progress, so no deferred file stays beside its target.
    if (RunActive) AbortInstallRun();
    DestroyWindow(page);
    return Wizard.PageResult ? Wizard.PageResult : PageCancel;
}

void RunWizard() {
    Hooks = {KeepAlive, ShowProgress, ShowCurrentFile, ShowEntryTexts, AskForDisk, CancelConfirmed};
    bool preset = Data.presetPage != kNoPresetPage;
    for (;;) {
        int type = preset ? Data.presetPage : SequenceEntry(Wizard.SequencePosition);
        DLGPROC procedure = PageProcedure(type);
        if (!procedure) {  // an empty sequence: nothing to show
            Wizard.currentPageType = kNoPage;
            return;
        }
        Wizard.currentPageType = type;
        int previous = type;
        int result = ShowPage(procedure);
        if (preset) return;
        switch (result) {
            case PageNext: {
                Wizard.SequencePosition++;
                int next = SequenceEntry(Wizard.SequencePosition);
                if (next == kPageSequenceEnd) {
                    Wizard.currentPageType = kNoPage;
                    return;
                }
                if (next == PageFinish && previous != PageProgress &&
                    (CurrentPack->PackFlags2 & InstallBeforeFinish) && Failure.RunError == 0) {
                    Wizard.PageResult = PageWaiting;
                    RunInstallUnattended();
                    // The end of the run leaves the sequence just before the finish page with Next
                    // pending (as it does for the progress page); take that step here.
                    if (Wizard.PageResult == PageNext) Wizard.SequencePosition++;
                }
                break;
            }
            case PageCancel:
                Wizard.currentPageType = kNoPage;
                return;
            case PageBack:
                if (Wizard.SequencePosition > 0) Wizard.SequencePosition--;
                break;
            default:
                break;
        }
    }
}

int SeekPage(int pageType) {
    for (int p = 0; p < kPageSequenceSize && SequenceEntry(p) != kPageSequenceEnd; ++p) {
        if (SequenceEntry(p) == pageType) {
            Wizard.SequencePosition = p - 1;
            Wizard.PageResult = PageNext;
            return 0;
        }
    }
    return 255;
}
