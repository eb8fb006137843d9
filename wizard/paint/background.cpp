/*
 * Paints the setup window's background in three layers: a fill, an optional picture, then an
 * optional title with a shadow. The fill is a solid colour, a gradient of dithered 8-row bands, or
 * a gradient drawn one row at a time. The picture is tiled, stretched to the client area or placed
 * once by PlacePicture. PaintBackground wraps the layers: on displays of 8 bits or fewer it
 * selects a palette first. It draws into an off-screen bitmap when one can be made and copies only
 * the update rectangle to the screen.
 */
#include "wizard/paint/background.h"

#include "base/run_state.h"
#include "wizard/paint/background_math.h"

void FillBackground(HDC dc, const SetupLayoutHeader& layout, const RECT& client, const RECT& update) {
    COLORREF top = layout.backgroundColour, bottom = layout.gradientEndColour;
    // Height is the whole client area, since the gradient runs from client top to bottom, while
    // width is the update area's.
    int height = client.bottom - client.top, width = update.right - update.left;
    if (!(layout.flags & LayoutGradient)) {
        FillSolid(dc, update.left, update.top, width, update.bottom - update.top, top);
    } else if (GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL) > 8 && !Run.isNT4) {
        // Bands of 8 rows, dithered between the colours of the next 8 bands.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + 192);
        if (!memory) return;
        // Bands cover the full client height, not just the update area; with a height of 300 the
        // last band starts at 296 and runs past the bottom.
        for (int y = 0; y < height; y += 8) {
            BITMAPINFOHEADER* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(memory));
            if (!header) break;
            header->biSize = sizeof *header;
            header->biWidth = 8;
            header->biHeight = 8;
            header->biPlanes = 1;
            header->biBitCount = 24;
            header->biSizeImage = 192;
            GradientPattern(top, bottom, y, height, reinterpret_cast<uint8_t*>(header + 1));
            GlobalUnlock(memory);
            HBRUSH band = CreateDIBPatternBrush(memory, DIB_RGB_COLORS);
            RECT r = {client.left, client.top + y, client.right, client.top + y + 8};
            if (band) {
                FillRect(dc, &r, band);
                DeleteObject(band);
            }
        }
        GlobalFree(memory);
    } else {
        // On 8-bit or lower displays, and on NT4, each row of the update area gets one solid
        // colour, from top to bottom inclusive.
        for (int y = update.top; y <= update.bottom; ++y)
            FillSolid(dc, update.left, y, width, 1, GradientColour(top, bottom, y - client.top, height));
    }
}

void DrawBackgroundPicture(HDC dc, const Picture& picture, const RECT& client, uint32_t flags) {
    int w = picture.width, h = picture.height;
    int cw = client.right - client.left, ch = client.bottom - client.top;
    // One copy at (x, y) of size dw x dh, or copies every w and h pixels when tiled.
    int x = 0, y = 0, dw = w, dh = h, stepX = cw + w, stepY = ch + h, oldMode = 0;
    if (flags & LayoutPictureTile) {
        // Tiled copies start at 0,0 and repeat: with a client width of 640 and a picture width of
        // 100, copies start at 0, 100, ..., 600.
        stepX = w;
        stepY = h;
    } else if (flags & LayoutPictureStretch) {
        dw = cw;
        dh = ch;
        if (cw != w || ch != h) {
            // HALFTONE is used only when the size actually changes; the brush origin must be reset
            // after choosing it.
            oldMode = SetStretchBltMode(dc, HALFTONE);
            SetBrushOrgEx(dc, 0, 0, nullptr);
        }
    } else {
        PlacePicture(flags, cw, ch, w, h, &x, &y);
    }
    for (int top = y; top < ch; top += stepY)
        for (int left = x; left < cw; left += stepX)
            StretchDIBits(dc, left, top, dw, dh, 0, 0, w, h, picture.bits, picture.info, DIB_RGB_COLORS,
                          SRCCOPY);
    // The old mode is restored only if it was changed.
    if (oldMode) SetStretchBltMode(dc, oldMode);
}

void DrawBackgroundTitle(HDC dc, const char* title, const BackgroundTitleStyle* style) {
    if (!title || !title[0] || !style) return;
    HFONT font = CreateFontIndirectA(reinterpret_cast<const LOGFONTA*>(&style->font));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    // The shadow is drawn first, 4 pixels right of and below the text, so the text paints over it.
    UINT format = DT_NOPREFIX | DT_NOCLIP | (style->rightAlign ? DT_RIGHT : 0);
    // The title keeps to the screen, whatever the size of the window.
    int right = GetSystemMetrics(SM_CXSCREEN) - 14, bottom = GetSystemMetrics(SM_CYSCREEN) - 14;
    RECT shadow = {14, 14, right, bottom}, text = {10, 10, right, bottom};
    SetTextColor(dc, style->shadowColour);
    DrawTextA(dc, title, -1, &shadow, format);
    SetTextColor(dc, style->textColour);
    DrawTextA(dc, title, -1, &text, format);
    if (oldFont) SelectObject(dc, oldFont);
    if (font) DeleteObject(font);
}

void PaintBackground(HWND window, const SetupLayoutHeader& layout, const Picture* picture, const char* title,
                     const BackgroundTitleStyle* style) {
    RECT client;
    GetClientRect(window, &client);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    HPALETTE palette = nullptr, oldPalette = nullptr;
    // On palette displays an 8-bit picture's own palette is preferred, with the halftone palette
    // as the fallback.
    if (GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL) <= 8) {
        if (picture && picture->info->bmiHeader.biBitCount == 8) palette = CreatePicturePalette(*picture, dc);
        if (!palette) palette = CreateHalftonePalette(dc);
        if (palette) {
            oldPalette = SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
        }
    }
    // One off-screen bitmap, so the layers do not flicker; straight on the screen without one.
    HDC memoryDc = CreateCompatibleDC(dc);
    // GetClientRect puts the client area's top-left at 0,0, so right and bottom are its size.
    HBITMAP bitmap = memoryDc ? CreateCompatibleBitmap(dc, client.right, client.bottom) : nullptr;
    HDC target = dc;
    HGDIOBJ oldBitmap = nullptr;
    if (bitmap) {
        target = memoryDc;
        oldBitmap = SelectObject(memoryDc, bitmap);
    }
    FillBackground(target, layout, client, ps.rcPaint);
    if (picture) DrawBackgroundPicture(target, *picture, client, layout.flags);
    DrawBackgroundTitle(target, title, style);
    if (bitmap) {
        const RECT& u = ps.rcPaint;
        // Only the update rectangle is copied, at the same position from the off-screen bitmap.
        BitBlt(dc, u.left, u.top, u.right - u.left, u.bottom - u.top, memoryDc, u.left, u.top, SRCCOPY);
        // The bitmap is deselected before deletion, and the memory DC freed afterwards.
        SelectObject(memoryDc, oldBitmap);
        DeleteObject(bitmap);
    }
    if (memoryDc) DeleteDC(memoryDc);
    if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
    if (palette) DeleteObject(palette);
    EndPaint(window, &ps);
}
