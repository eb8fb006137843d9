// Pictures of the wizard from image files: packed device-independent bitmaps (DIBs) as the
// PictureTable holds them. A packed DIB is a 40-byte BITMAPINFOHEADER, the colour table (only
// for 8 bits per pixel or fewer) and the pixel rows, bottom-up, each padded to 4 bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "format/install_data.h"

// Largest picture side the builder accepts; a wizard window is at most 4000 pixels wide.
static const int kMaxPictureSide = 4000;

// What a packed DIB holds, after the checks the engine makes before it draws one.
struct DibInfo {
    int32_t width = 0;
    int32_t height = 0;  // rows (the absolute value of the stored height)
    uint16_t bitCount = 0;
    uint32_t colours = 0;  // colour table entries
    size_t size = 0;       // bytes of header, colour table and pixels
};

// Reads a BMP or PNG file into a packed DIB. BMP: 1, 4, 8, 16, 24 or 32 bits per pixel,
// uncompressed or with bit fields; PNG: any kind libpng reads. Pictures of 8 bits per pixel or
// fewer keep their colour table; all others become 24-bit, with transparent parts laid over
// `background` (a COLORREF). False with the reason in `error`.
bool ReadPictureFile(const std::string& path, uint32_t background, std::vector<uint8_t>* dib,
                     std::string* error);

// The same for the bytes of a file.
bool DecodePicture(const std::vector<uint8_t>& bytes, uint32_t background, std::vector<uint8_t>* dib,
                   std::string* error);

// A 24-bit packed DIB from rows of 0xRRGGBB pixels, top row first.
std::vector<uint8_t> Dib24FromPixels(int width, int height, const std::vector<uint32_t>& pixels);

// Checks a packed DIB as the engine does (header size 40, positive width, one plane, a known
// bit count, colour table and pixels inside `size` bytes) and describes it.
bool ParseDib(const uint8_t* data, size_t size, DibInfo* info);

// The colour of pixel (x, y), counted from the top left, as 0xRRGGBB; for tests and inspect.
uint32_t DibPixel(const uint8_t* dib, const DibInfo& info, int x, int y);
