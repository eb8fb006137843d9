// Controls created at run time from the layout's ControlRecords.
#pragma once

#include <windows.h>

#include "format/install_data.h"

// Creates `count` controls from a contiguous run of records as children of `parent`.
// `panelColour` is the background of display-only rich text, `editColour` that of input-like
// rich text (kDefaultColour: the system's).
void CreateLayoutControls(HWND parent, int count, const ControlRecord* records, COLORREF panelColour,
                          COLORREF editColour);

// Window procedure wrapped around every rich text control.
LRESULT CALLBACK RichTextSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Destroys every child window of `window` (nothing for null).
void DestroyChildControls(HWND window);

// Gives every child of `window` the font (no redraw); nothing when either is null.
void SetChildFonts(HWND window, HFONT font);

// The class of rich text controls: "RichEdit20A" when RICHED20.DLL was loaded, else "RICHEDIT".
const char* RichTextClassName();
