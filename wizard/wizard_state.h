// State of the wizard windows, shared by the layout, the sequencer and the pages.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "format/install_data.h"

// PageResult values.
enum PageResultValue {
    PageWaiting = 0,
    PageNext = 1,
    PageCancel = 2,
    PageBack = 1045,
};

// ButtonMask bits.
enum ButtonMaskBits : uint32_t {
    ButtonBackEnabled = 0x1,
    ButtonNextEnabled = 0x2,
    ButtonCancelEnabled = 0x4,
    ButtonCancelWithoutQuestion = 0x100,
};

// Control identifiers the wizard itself knows.
enum WizardControlId {
    IdNext = 1,    // IDOK
    IdCancel = 2,  // IDCANCEL
    IdBack = 1045,
    IdBannerTitle = 1046,
    IdBannerSubtitle = 1047,
    IdPageText0 = 1000,  // 1000 .. 1003 take texts 2 .. 5 of the page's section
};

static const int kNoPage = -1;

struct WizardState {
    HWND backgroundWindow;
    HWND setupWindow;
    HWND sidePanel;
    HWND banner;
    HWND buttonBar;
    HWND pageDialog;  // the page being shown, or null
    HWND nextButton;
    HWND cancelButton;
    HWND focusControl;  // the control that had the focus when the wizard was last deactivated

    HFONT dialogFont;
    HFONT languageFonts[kMaxLanguages];  // the language page's choices, in their code pages' sets
    HBRUSH bannerBrush;
    HBRUSH sideBrush;
    HBRUSH barBrush;
    HBRUSH pageBrush;
    HBRUSH editBrush;

    bool fullScreen;  // SetupLayout flags bit 1
    int centreX, centreY;

    int PageResult;        // PageResultValue
    uint32_t ButtonMask;   // ButtonMaskBits
    int currentPageType;   // kNoPage when no page is current
    int SequencePosition;  // index into the current pack's PageSequence
};

extern WizardState Wizard;

// The PageFrame of the current PageType, or null.
const PageFrameRecord* CurrentPageFrame();

// The colour messages whose answer is a panel's brush (controls, dialogs, message boxes).
inline bool IsColourMessage(UINT message) {
    return message == WM_CTLCOLORMSGBOX || message == WM_CTLCOLORBTN || message == WM_CTLCOLORDLG ||
           message == WM_CTLCOLORSTATIC;
}

// A brush of `colour`, or of the system colour `systemColour` when it is kDefaultColour.
inline HBRUSH SolidBrushOr(COLORREF colour, int systemColour) {
    return CreateSolidBrush(colour != kDefaultColour ? colour : GetSysColor(systemColour));
}

// Deletes a GDI object held in a variable and sets it to null.
template <typename T>
void DeleteGdiObject(T* object) {
    if (*object) DeleteObject(*object);
    *object = nullptr;
}
