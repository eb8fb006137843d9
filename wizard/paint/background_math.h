// The arithmetic of the full-screen background, kept free of Windows so it can be checked on the
// host: the gradient's colour per row, its 8 x 8 dither pattern and where the picture goes.
#pragma once

#include <stdint.h>

#include "format/install_data.h"

// Entry k (0 .. 63, row by row) of the DitherTable: the colour number of pixel k of the 8 x 8
// pattern, in the bitmap's storage order.
int DitherTable(int k);

// The colour (COLORREF) of row y of a vertical gradient from `top` to `bottom` over `height`
// rows: each channel moves by y^2 / height^2 of its distance, truncated toward zero.
uint32_t GradientColour(uint32_t top, uint32_t bottom, int y, int height);

// The 64 pixels (blue, green, red) of the pattern of the band starting at row y: pixel k takes
// the colour of row y + 8 * DitherTable(k), each row clamped to `height`.
void GradientPattern(uint32_t top, uint32_t bottom, int y, int height, uint8_t* pixels192);

// Where an unscaled picture of w x h goes in a client area of cw x ch (flags: the layout's).
void PlacePicture(uint32_t flags, int cw, int ch, int w, int h, int* x, int* y);
