// The background window (class TovraClass) and the setup window.
#pragma once

#include <windows.h>

extern const char kBackgroundClassName[];  // "TovraClass"

// Private message by which a second start of the same setup file finds this one.
static const UINT kInstanceQueryMessage = 0x8001;  // WM_APP + 1, wParam 1, lParam 2
static const WPARAM kInstanceQueryWParam = 1;
static const LPARAM kInstanceQueryLParam = 2;

// Registers TovraClass; non-zero on success.
ATOM RegisterBackgroundClass();

LRESULT CALLBACK BackgroundProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Creates the background window and the setup window; false when either cannot be created.
bool OpenSetupWindows();

// A quiet run's background window: never shown, it only answers a second start of the same
// setup file (message 0x8001). False when it cannot be created.
bool OpenInstanceWindow();
