// The pages that show texts and at most one simple choice: welcome, information, agreement,
// confirmation and language.
#include "container/block_loader.h"
#include "base/files.h"
#include "model/language_pack.h"
#include "model/macros.h"
#include "engine/folder_checks.h"
#include "format/install_data_checks.h"
#include "model/messages.h"
#include "engine/language_selection.h"
#include "base/run_state.h"
#include "wizard/markup/render_markup.h"
#include "wizard/pages/pages.h"
#include "wizard/sequencer/page_common.h"
#include "wizard/wizard_state.h"

namespace {

const uint32_t kAllButtons = ButtonBackEnabled | ButtonNextEnabled | ButtonCancelEnabled;
const int kAccept = 1002;
const int kDecline = 1003;
const int kFirstLanguage = 1021;
const int kLastLanguage = 1036;
const int kConfirmationTextSize = 1024;

void FocusButton(HWND button) {
    if (button) SetFocus(button);
}

// Formats text 4/3 with the install folder (without its trailing backslash) into control 1001.
void ShowConfirmationFolder(HWND page) {
    char* text = nullptr;
    if (!BufferAlloc(&text, kConfirmationTextSize)) return;
    char folder[kPathSize];
    lstrcpynA(folder, Run.currentFolder, kPathSize);
    RemoveBackslash(folder);
    FormatStringText(text, kConfirmationTextSize, GetText(TextsConfirmation, 3), folder);  // cut at 1023
    RenderMarkup(GetDlgItem(page, IdPageText0 + 1), text);
    BufferFree(&text);
}

// A name shown in UTF-16 may be in a script that the dialog font's character set lacks (under
// Wine, a Russian system's font has no Japanese glyphs): its choice gets the dialog font in the
// character set of its language's code page, for which the system picks a face that has them.
void SetChoiceFont(HWND choice, int slot) {
    const LanguagePackHeader* header =
        reinterpret_cast<const LanguagePackHeader*>(Data.slots[slot].pack.record);
    CHARSETINFO charset;
    LOGFONTA font;
    if (!header->codePage || !Wizard.dialogFont ||
        !TranslateCharsetInfo(reinterpret_cast<DWORD*>(uintptr_t(header->codePage)), &charset,
                              TCI_SRCCODEPAGE) ||
        !GetObjectA(Wizard.dialogFont, sizeof font, &font) || font.lfCharSet == charset.ciCharset)
        return;
    font.lfCharSet = BYTE(charset.ciCharset);
    DeleteGdiObject(&Wizard.languageFonts[slot]);
    Wizard.languageFonts[slot] = CreateFontIndirectA(&font);
    if (Wizard.languageFonts[slot])
        SendMessageA(choice, WM_SETFONT, reinterpret_cast<WPARAM>(Wizard.languageFonts[slot]), FALSE);
}

// Each choice shows its language's name in UTF-16 when the install data has it, so that every
// name appears in its own script whatever the system's code page; else (and on Windows 9x, where
// SetWindowTextW does nothing) the pack's name in its code page.
void ShowLanguageChoices(HWND page) {
    for (int i = 0; i < Data.languageCount; ++i) {
        HWND choice = GetDlgItem(page, kFirstLanguage + i);
        int32_t wide = FindLanguageName(Data.languageNames, Data.languageNamesSize, i);
        if (wide >= 0 &&
            SetWindowTextW(choice, reinterpret_cast<const wchar_t*>(Data.languageNames + wide))) {
            SetChoiceFont(choice, i);
            continue;
        }
        const char* name = Data.slots[i].pack.LanguageName;
        if (name) SetWindowTextA(choice, name);
    }
    CheckRadioButton(page, kFirstLanguage, kLastLanguage, kFirstLanguage + Run.currentLanguage);
}

}  // namespace

INT_PTR CALLBACK WelcomePage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        PageCommonProc(page, message, wParam, lParam);
        ApplyPageTexts(page, kAllButtons);
        FocusButton(Wizard.nextButton);
        return FALSE;
    }
    return PageCommonProc(page, message, wParam, lParam);
}

INT_PTR CALLBACK InformationPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        PageCommonProc(page, message, wParam, lParam);
        ApplyPageTexts(page, kAllButtons);
        const char* nextCaption = GetText(TextsInformation, 3);
        if (nextCaption[0] && Wizard.nextButton) SetWindowTextA(Wizard.nextButton, nextCaption);
        FocusButton(Wizard.nextButton);
        return FALSE;
    }
    return PageCommonProc(page, message, wParam, lParam);
}

INT_PTR CALLBACK AgreementPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            PageCommonProc(page, message, wParam, lParam);
            ApplyPageTexts(page, ButtonBackEnabled | ButtonCancelEnabled);
            CheckRadioButton(page, kAccept, kDecline, kDecline);  // decline, afresh on every visit
            FocusButton(Wizard.cancelButton);
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wParam) == kAccept || LOWORD(wParam) == kDecline) {
                // Only the button changes; the ButtonMask keeps Next disabled for the page.
                if (Wizard.nextButton) EnableWindow(Wizard.nextButton, LOWORD(wParam) == kAccept);
                return FALSE;
            }
            break;
    }
    return PageCommonProc(page, message, wParam, lParam);
}

INT_PTR CALLBACK ConfirmationPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            PageCommonProc(page, message, wParam, lParam);
            ApplyPageTexts(page, kAllButtons);
            ShowConfirmationFolder(page);
            SetButtonText(2, 3);
            FocusButton(Wizard.nextButton);
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IdNext && WriteProtectedFound) {
                const char* question = GetText(TextsMessages, MsgWriteProtected);
                if (question[0] &&
                    ShowMessage(MsgWriteProtected, question, MB_YESNO | MB_ICONQUESTION) == IDNO)
                    return ClaimCommand(page);
            }
            break;
    }
    return PageCommonProc(page, message, wParam, lParam);
}

INT_PTR CALLBACK LanguagePage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            PageCommonProc(page, message, wParam, lParam);
            ApplyPageTexts(page, kAllButtons);
            ShowLanguageChoices(page);
            FocusButton(Wizard.nextButton);
            return FALSE;
        case WM_NCDESTROY:
            for (HFONT& font : Wizard.languageFonts) DeleteGdiObject(&font);
            break;
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            if (id >= kFirstLanguage && id <= kLastLanguage) {
                for (int i = 0; i < Data.languageCount; ++i) {
                    if (IsDlgButtonChecked(page, kFirstLanguage + i) == BST_CHECKED) {
                        SelectLanguage(i);
                        ApplyPageTexts(page, kAllButtons);
                        break;
                    }
                }
            }
            break;
        }
    }
    return PageCommonProc(page, message, wParam, lParam);
}
