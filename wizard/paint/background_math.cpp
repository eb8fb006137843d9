#include "wizard/paint/background_math.h"

int DitherTable(int k) {
    // Row 0 is 0, 3, 1, 4, 2, 5, 3, 6 and row 1 is 7 minus row 0; rows 2 and 3, 4 and 5, 6 and 7
    // are rows 0 and 1 plus 2, 4 and 6 (modulo 8). Computed: the table would cost more room.
    int row = k >> 3, column = k & 7;
    int n = (column >> 1) + 3 * (column & 1);
    if (row & 1) n = 7 - n;
    return (n + (row & 6)) & 7;
}

uint32_t GradientColour(uint32_t top, uint32_t bottom, int y, int height) {
    if (height <= 0) return top;
    // 64-bit: 255 * y^2 overflows 32 bits on tall screens.
    int64_t square = int64_t(height) * height, done = int64_t(y) * y;
    uint32_t colour = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int64_t from = (top >> shift) & 0xFF, to = (bottom >> shift) & 0xFF;
        colour |= uint32_t(from + (to - from) * done / square) << shift;
    }
    return colour;
}

void GradientPattern(uint32_t top, uint32_t bottom, int y, int height, uint8_t* pixels) {
    uint32_t colours[8];
    for (int i = 0; i < 8; ++i) {
        int row = y + 8 * i;
        colours[i] = GradientColour(top, bottom, row < height ? row : height, height);
    }
    for (int k = 0; k < 64; ++k) {
        uint32_t c = colours[DitherTable(k)];
        pixels[3 * k] = uint8_t(c >> 16);     // blue
        pixels[3 * k + 1] = uint8_t(c >> 8);  // green
        pixels[3 * k + 2] = uint8_t(c);       // red
    }
}

void PlacePicture(uint32_t flags, int cw, int ch, int w, int h, int* x, int* y) {
    *x = flags & LayoutPictureRight ? cw - w : flags & LayoutPictureCentreX ? (cw - w) / 2 : 0;
    *y = flags & LayoutPictureBottom ? ch - h : flags & LayoutPictureCentreY ? (ch - h) / 2 : 0;
}
