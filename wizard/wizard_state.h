// State of the wizard windows, shared by the layout, the sequencer and the pages.
#pragma once

#include <windows.h>
#include <stdint.h>

// PageResult values.
enum PageResultValue {
    PageWaiting = 0,
    PageNext = 1,
    PageCancel = 2,
    PageBack = 1045,
};

struct WizardState {
    HWND backgroundWindow;
    HWND setupWindow;
    HWND sidePanel;
    HWND banner;
    HWND buttonBar;
    HWND pageDialog;   // the page being shown, or null
    int PageResult;    // PageResultValue
};

extern WizardState Wizard;
