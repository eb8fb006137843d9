// Pictures of the install data (the PictureTable), panel painting and picture palettes.
#pragma once

#include <windows.h>
#include <stdint.h>

// A packed device-independent bitmap of the PictureTable, used in place.
struct Picture {
    const BITMAPINFO* info;  // header and colour table
    const void* bits;        // pixel bits
    int width;
    int height;  // as drawn (the absolute value of biHeight)
};

// Fills a rectangle with a solid colour (nothing when it is empty); leaves the text background
// colour set to it.
void FillSolid(HDC dc, int x, int y, int width, int height, COLORREF colour);

// Picture `index` (1-based) of the loaded PictureTable; false when there is none.
bool GetPicture(uint32_t index, Picture* picture);

// A picture from a packed DIB at `dib` (one that CheckDib accepted).
void PictureFromDib(const uint8_t* dib, Picture* picture);

// Logical palette for an 8-bit picture (null for other depths); the caller deletes it.
HPALETTE CreatePicturePalette(const Picture& picture, HDC dc);

// Paints a picture (optional) at `pictureRect`, its sunken frame, and an etched edge line along
// `edgeRect` (optional), in colours derived from `baseColour` (-1 = the system's).
void PaintPanel(HDC dc, const Picture* picture, const RECT& pictureRect, const RECT* edgeRect,
                COLORREF baseColour, bool sunkenFrame);
