#include "screenshot.h"

#include <stdio.h>

namespace {

// Writes the BMP file: file header, info header, then the rows as the DIB section holds them.
bool WriteBmp(const std::string& path, const BITMAPINFOHEADER& header, const void* bits, DWORD bitsSize) {
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + bitsSize;
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) return false;
    bool ok = fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&header, sizeof header, 1, out) == 1 &&
              fwrite(bits, 1, bitsSize, out) == bitsSize;
    return fclose(out) == 0 && ok;
}

}  // namespace

bool SaveScreenArea(const RECT& area, const std::string& path, std::string* error) {
    int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) {
        *error = "the area to capture is empty";
        return false;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as BMP files store it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    DWORD stride = (DWORD(width) * 3 + 3) & ~3u;
    info.bmiHeader.biSizeImage = stride * DWORD(height);

    HDC screen = GetDC(nullptr);
    HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
    void* bits = nullptr;
    HBITMAP bitmap = memory ? CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    bool ok = false;
    if (!bitmap) {
        *error = "no bitmap for the screenshot (error " + std::to_string(GetLastError()) + ")";
    } else {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        // The screen's own pixels, so child windows of other processes and layered parts show
        // exactly as the user sees them.
        if (!BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT)) {
            *error = "the screen cannot be read (error " + std::to_string(GetLastError()) + ")";
        } else {
            GdiFlush();
            ok = WriteBmp(path, info.bmiHeader, bits, info.bmiHeader.biSizeImage);
            if (!ok) *error = "cannot write " + path;
        }
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    if (memory) DeleteDC(memory);
    if (screen) ReleaseDC(nullptr, screen);
    return ok;
}
