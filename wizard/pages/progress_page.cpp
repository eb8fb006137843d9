// The progress page: starts the install run and shows its progress.
#include <windows.h>
#include <commctrl.h>

#include "container/block_loader.h"
#include "base/files.h"
#include "container/hooks.h"
#include "engine/install_run.h"
#include "model/language_pack.h"
#include "model/messages.h"
#include "base/run_log.h"
#include "base/run_state.h"
#include "wizard/markup/render_markup.h"
#include "wizard/pages/pages.h"
#include "wizard/pages/progress_display.h"
#include "wizard/sequencer/page_common.h"
#include "wizard/wizard_state.h"

namespace {

const int kCurrentFile = 1008;
const int kProgressBar = 1009;
const int kPercentText = 1010;
const int kShownPathLength = 30;

// The page and bar the display draws to; both are null when no progress page is live, and
// RefreshProgress then draws nothing.
HWND progressPage = nullptr;
HWND progressBar = nullptr;
// Kept across EndProgress, so the last percentage survives the page.
unsigned lastPercent = 0;

// The run reports every file, far faster than anyone can read, and every change costs messages
// and a repaint: a change is shown at most every kRefreshMs, the latest one winning.
const DWORD kRefreshMs = 33;
// GetTickCount at the last redraw; pending flags mark what changed since then.
DWORD shownAt = 0;
bool percentDue = false;
bool fileDue = false;
char* dueFile = nullptr;  // kPathSize, made on first use

}  // namespace

void InitProgress(HWND page) {
    progressPage = page;
    progressBar = GetDlgItem(page, kProgressBar);
    percentDue = fileDue = false;
    if (progressBar) SendMessageA(progressBar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
}

void EndProgress(HWND page) {
    // Cleared only for the remembered page, so destroying some other page leaves the display in
    // place.
    if (progressPage == page) progressPage = progressBar = nullptr;
}

void ShowProgress(unsigned percent) {
    // Clamped so the text and the bar, whose range is 0..100, never go past 100.
    if (percent > 100) percent = 100;
    lastPercent = percent;
    percentDue = true;
    RefreshProgress(false);
}

void ShowCurrentFile(const char* path) {
    // The buffer is made once; if that fails, file names are dropped and percentages still show.
    if (!dueFile && !BufferAlloc(&dueFile, kPathSize)) return;
    lstrcpynA(dueFile, path, kPathSize);
    fileDue = true;
    RefreshProgress(false);
}

void RefreshProgress(bool now) {
    // With no live page the pending changes stay pending until InitProgress clears them.
    if (!progressPage || !(percentDue || fileDue)) return;
    DWORD tick = GetTickCount();
    // Unsigned subtraction keeps the interval right when GetTickCount wraps around.
    if (!now && tick - shownAt < kRefreshMs) return;
    shownAt = tick;
    if (fileDue) {
        // Shortened in place, which is harmless since the buffer is rewritten on the next report.
        ShortenPath(dueFile, kShownPathLength);
        RenderMarkup(GetDlgItem(progressPage, kCurrentFile), dueFile);
    }
    if (percentDue) {
        char text[16];
        wsprintfA(text, "%d%%", int(lastPercent));
        RenderMarkup(GetDlgItem(progressPage, kPercentText), text);
        if (progressBar) SendMessageA(progressBar, PBM_SETPOS, lastPercent, 0);
    }
    percentDue = fileDue = false;
}

void ShortenPath(char* text, int maximum) {
    int length = lstrlenA(text);
    int first = -1, last = -1;
    for (int i = 0; i < length; i = NextIndex(text, i)) {
        if (text[i] != '\\') continue;
        if (first < 0) first = i;
        last = i;
    }
    // Left whole when it already fits, has no backslash, or its middle folders span under 4
    // characters.
    if (length <= maximum || first < 0 || last - first < 4) return;
    int tail = length - last;  // the tail begins with the last backslash
    int keep = first;          // the last backslash that passed the test
    // Trace for "C:\one\two\three\file.txt" (length 25) with maximum 20: backslashes at 2, 6, 10
    // and 16, tail 9; keep moves 2 to 6 and the loop stops at current 10 since 16 - 16 < 4. The
    // result is "C:\one\...\file.txt", 19 characters.
    for (int current = first;;) {
        int next = NextIndex(text, current);
        while (next < length && text[next] != '\\') next = NextIndex(text, next);
        if (current + tail >= maximum || last - next < 4) break;
        keep = current;
        current = next;
    }
    char rest[kPathSize];
    lstrcpynA(rest, text + last, kPathSize);
    text[keep + 1] = 0;
    lstrcatA(text, "...");
    lstrcatA(text, rest);
}

INT_PTR CALLBACK ProgressPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    bool preset = Data.presetPage != kNoPresetPage;
    switch (message) {
        case WM_INITDIALOG:
            PageCommonProc(page, message, wParam, lParam);
            ApplyPageTexts(page, ButtonCancelEnabled);
            InitProgress(page);
            SetButtonText(4, 5);
            if (Wizard.cancelButton) SetFocus(Wizard.cancelButton);
            // A preset page only shows the page; the install run is not prepared.
            if (preset) return FALSE;
            if (!PrepareInstallRun()) {
                Wizard.PageResult = PageNext;  // the finish page shows why
                return TRUE;
            }
            // Texts 4 and 5 of the progress texts replace the banner subtitle and the first page
            // text while part files are pending.
            if (PartFilesPending) {
                if (Wizard.banner)
                    RenderMarkup(GetDlgItem(Wizard.banner, IdBannerSubtitle), GetText(TextsProgress, 4));
                RenderMarkup(GetDlgItem(page, IdPageText0 + 1), GetText(TextsProgress, 5));
            }
            return TRUE;
        case WM_COMMAND:
            // Cancel asks only when a run may be cancelled; the command is claimed whatever the
            // answer, so PageCommonProc never sees it.
            if (LOWORD(wParam) == IdCancel && !preset && !CancelLocked) {
                if (AskThenInform(MsgCancelInstall, MsgNotCompleted)) {
                    Wizard.PageResult = PageCancel;
                    RunCancelled = RunActive;  // the page loop aborts the run after the step in progress
                    Run.UserCancelled = true;
                    LogUserCancel();
                }
                return ClaimCommand(page);
            }
            break;
        // Detaches the display at non-client destroy, the last message the page gets, so later
        // reports do not draw to a dead window.
        case WM_NCDESTROY:
            EndProgress(page);
            break;
    }
    return PageCommonProc(page, message, wParam, lParam);
}
