// The progress display of the progress page, used by the install run and the download.
#pragma once

#include <windows.h>

// Remembers the progress page and its bar (control 1009) and sets the bar's range to 0..100.
void InitProgress(HWND page);

// Forgets the progress page (when it is destroyed); the percentage stays remembered.
void EndProgress(HWND page);

// Sets the progress to `percent` (values above 100 show as 100).
void ShowProgress(unsigned percent);

// Shows `path`, shortened to 30 characters, as the file being installed.
void ShowCurrentFile(const char* path);

// Both of the above reach the screen at most about 30 times a second; this shows what is still
// due once that time has passed, or at once with `now`.
void RefreshProgress(bool now);

// Shortens a path to `maximum` characters by replacing middle folders with "...".
void ShortenPath(char* text, int maximum);
