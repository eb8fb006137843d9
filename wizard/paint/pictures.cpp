/*
 * Pictures are packed DIBs read in place from the loaded PictureTable. GetPicture finds an entry's
 * offset, and PictureFromDib points a Picture at its header, colour table and bits without copying
 * them. PaintPanel draws a picture unscaled. On a display of 8 bits or fewer it first selects and
 * realizes a palette: CreatePicturePalette's for an 8-bit picture, a halftone one for lower
 * depths. It then draws the frame and edge lines with FillSolid, and puts back the palette and
 * text background colour it changed.
 */
#include "wizard/paint/pictures.h"

#include <string.h>

#include "container/block_loader.h"
#include "format/install_data_checks.h"

namespace {

// Planes times bits per plane, so a 4-plane, 1-bit device counts as 4 bits.
int DeviceBitsPerPixel(HDC dc) { return GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL); }

}  // namespace

void FillSolid(HDC dc, int x, int y, int width, int height, COLORREF colour) {
    if (width <= 0 || height <= 0) return;
    RECT r = {x, y, x + width, y + height};
    SetBkColor(dc, colour);
    // An opaque ExtTextOutA of an empty string fills the rectangle with the background colour and
    // draws no text.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr);
}

void PictureFromDib(const uint8_t* dib, Picture* picture) {
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(dib);
    picture->info = info;
    // The bits start after the header and colour table, at the offset that DibBitsOffset derives
    // from the stored header.
    picture->bits = dib + DibBitsOffset(*reinterpret_cast<const StoredBitmapInfoHeader*>(dib));
    picture->width = info->bmiHeader.biWidth;
    // A negative biHeight marks a top-down bitmap, so -480 is drawn 480 rows high.
    picture->height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
}

bool GetPicture(uint32_t index, Picture* picture) {
    const uint8_t* table = Data.pictureTable;
    if (!table || index == 0) return false;
    uint32_t count, offset;
    // The table is a 32-bit count followed by 32-bit offsets from the table's start, so index 1
    // reads bytes 4..7. memcpy avoids unaligned reads, and a zero offset is an empty slot.
    memcpy(&count, table, 4);
    if (index > count) return false;
    memcpy(&offset, table + 4 * index, 4);
    if (!offset) return false;
    PictureFromDib(table + offset, picture);
    return true;
}

HPALETTE CreatePicturePalette(const Picture& picture, HDC dc) {
    const BITMAPINFOHEADER& h = picture.info->bmiHeader;
    if (h.biBitCount != 8) return nullptr;
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[256];
    } palette;
    palette.version = 0x300;
    palette.count = 256;
    // Entries beyond a shorter colour table are black.
    uint32_t colours = h.biClrUsed ? h.biClrUsed : 256;
    for (int i = 0; i < 256; ++i) {
        RGBQUAD c = {0, 0, 0, 0};
        if (uint32_t(i) < colours) c = picture.info->bmiColors[i];
        palette.entries[i].peRed = c.rgbRed;
        palette.entries[i].peGreen = c.rgbGreen;
        palette.entries[i].peBlue = c.rgbBlue;
        // PC_NOCOLLAPSE on the first and last ten entries, the places of the static system colours
        // on a 256-colour display.
        palette.entries[i].peFlags = (i < 10 || i >= 246) ? PC_NOCOLLAPSE : 0;
    }
    // On a palette display the static system colours keep their places.
    if (dc && DeviceBitsPerPixel(dc) == 8 && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)) {
        GetSystemPaletteEntries(dc, 0, 10, palette.entries);
        GetSystemPaletteEntries(dc, 246, 10, palette.entries + 246);
    }
    return CreatePalette(reinterpret_cast<LOGPALETTE*>(&palette));
}

void PaintPanel(HDC dc, const Picture* picture, const RECT& pictureRect, const RECT* edgeRect,
                COLORREF baseColour, bool sunkenFrame) {
    COLORREF shadow, light;
    if (baseColour == CLR_INVALID) {
        shadow = GetSysColor(COLOR_BTNSHADOW);
        light = GetSysColor(COLOR_BTNHIGHLIGHT);
    } else {
        // The shift moves each channel's low bit into its neighbour's top bit, and the mask clears
        // it, so 0xC08040 becomes 0x604020.
        shadow = (baseColour >> 1) & 0x7F7F7F;  // half brightness
        light = 0xFFFFFF;
    }
    COLORREF oldBackground = GetBkColor(dc);

    HPALETTE palette = nullptr, oldPalette = nullptr;
    if (picture) {
        // A palette is needed only when both the picture and the device have 8 bits or fewer;
        // otherwise GDI maps the colours itself.
        if (picture->info->bmiHeader.biBitCount <= 8 && DeviceBitsPerPixel(dc) <= 8) {
            palette = picture->info->bmiHeader.biBitCount == 8 ? CreatePicturePalette(*picture, dc)
                                                               : CreateHalftonePalette(dc);
            if (palette) {
                oldPalette = SelectPalette(dc, palette, FALSE);
                RealizePalette(dc);
            }
        }
        // Source and destination sizes are equal, so the picture is drawn unscaled; pictureRect's
        // extent only places the frame.
        StretchDIBits(dc, pictureRect.left, pictureRect.top, picture->width, picture->height, 0, 0,
                      picture->width, picture->height, picture->bits, picture->info, DIB_RGB_COLORS, SRCCOPY);
        if (sunkenFrame) {
            int l = pictureRect.left, t = pictureRect.top, r = pictureRect.right, b = pictureRect.bottom;
            int w = r - l, h = b - t;
            // The shadow lines at the top and left are one pixel short, so the light bottom and
            // right lines own the corners. In a 100 x 50 rectangle the top line is 99 wide and the
            // right column is 50 high.
            FillSolid(dc, l, t, w - 1, 1, shadow);
            FillSolid(dc, l, t, 1, h - 1, shadow);
            FillSolid(dc, l, b - 1, w, 1, light);
            FillSolid(dc, r - 1, t, 1, h, light);
        }
    }
    if (edgeRect) {
        int w = edgeRect->right - edgeRect->left, h = edgeRect->bottom - edgeRect->top;
        // An edge 2 pixels wide is vertical, with a shadow column then a light one. Any other
        // width is horizontal, with shadow on its top row and light on its bottom row.
        if (w == 2) {
            FillSolid(dc, edgeRect->left, edgeRect->top, 1, h, shadow);
            FillSolid(dc, edgeRect->left + 1, edgeRect->top, 1, h, light);
        } else {
            FillSolid(dc, edgeRect->left, edgeRect->top, w, 1, shadow);
            FillSolid(dc, edgeRect->left, edgeRect->bottom - 1, w, 1, light);
        }
    }
    // The palette is deselected before it is deleted, because a palette still selected into a DC
    // must not be deleted.
    if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
    if (palette) DeleteObject(palette);
    SetBkColor(dc, oldBackground);
}
