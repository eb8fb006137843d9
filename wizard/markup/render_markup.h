// Markup texts in controls, and the table of their links.
#pragma once

#include <windows.h>

// Renders `text` into `control`: the plain text always, the formatting and links only into rich
// text controls. Nothing for a null control.
void RenderMarkup(HWND control, const char* text);

// A control's links: `count` entries followed by their NUL-terminated targets, in one buffer that
// the table takes over.
struct LinkList;

// Stores a control's link list, replacing (and releasing) one stored before for that control.
void RegisterLinks(HWND control, LinkList* list);

// The target of the control's link that starts at `position`, or null.
const char* FindLinkTarget(HWND control, int position);

// Releases every list and the table.
void ClearLinks();
