// Painting of the full-screen background: a solid or gradient fill, the picture chosen for the
// screen size and a title with its shadow.
#pragma once

#include <windows.h>

#include "format/install_data.h"
#include "wizard/paint/pictures.h"

// Paints the client area of `window` during WM_PAINT (picture, title and style may be null).
void PaintBackground(HWND window, const SetupLayoutHeader& layout, const Picture* picture, const char* title,
                     const BackgroundTitleStyle* style);

// The solid colour over `update`, or the gradient over the client area.
void FillBackground(HDC dc, const SetupLayoutHeader& layout, const RECT& client, const RECT& update);

// The picture stretched, tiled or placed as the layout's flags say.
void DrawBackgroundPicture(HDC dc, const Picture& picture, const RECT& client, uint32_t flags);

// The title and its shadow, 4 pixels below (and, left-aligned, right of) it.
void DrawBackgroundTitle(HDC dc, const char* title, const BackgroundTitleStyle* style);
