// Identifiers of the engine's own resources.
#pragma once

#define IDD_CHILD_FRAME 112       // windowed setup window, button bar, every page
#define IDD_FULLSCREEN_FRAME 113  // setup window in full-screen mode
#define IDD_RESTART_QUESTION 131
#define IDD_HIDDEN_STRIP 132  // banner and side panel
#define IDI_SETUP 800
#define IDC_RESTART_TEXT 1000
