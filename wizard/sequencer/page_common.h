// What every wizard page shares: the common page procedure, texts, buttons, link clicks.
#pragma once

#include <windows.h>
#include <stdint.h>

// Every page procedure hands WM_INITDIALOG to it first and every message it does not handle
// afterwards.
INT_PTR PageCommonProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Window captions, the page texts 1000..1003, the button captions and states of a page.
void ApplyPageTexts(HWND page, uint32_t buttonMask);

// Stores the ButtonMask and enables Back, Next and Cancel by it.
void SetButtonStates(uint32_t buttonMask);

// Sets the caption of Back (1), Next (2) or Cancel (4) to text 8/index.
void SetButtonText(int which, unsigned index);

// For a page procedure that takes over a button bar command: message result 1, returns TRUE.
INT_PTR ClaimCommand(HWND page);

// Rich text notifications (selection changes, link clicks) of every wizard dialog; FALSE.
INT_PTR HandleRichTextNotify(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
