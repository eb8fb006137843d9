// The page kinds: one dialog procedure per PageType.
#pragma once

#include <windows.h>

INT_PTR CALLBACK WelcomePage(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK InformationPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AgreementPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FolderPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ConfirmationPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ProgressPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FinishPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LanguagePage(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The restart question (dialog 131): IDOK restarts, IDCANCEL does not.
INT_PTR CALLBACK RestartQuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// What opening the finish page settles, shown or not: its restart text (6/9) asks for a restart, a
// failure cancels the restart, and a file that was not placed fails the run (22).
void SettleRunOutcome();

// The reason of the run's failure, as the finish page reports it, into `reason` (1024 characters).
void BuildFailureReason(char* reason);
