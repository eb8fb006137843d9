/*
 * Checks the arithmetic behind a painted background: the colour of each gradient row, the 8 by 8
 * dither order, the 64-pixel pattern that dithers one band of rows, and where a picture lands for
 * each alignment flag. Colours are packed with red in the low byte, as Rgb builds them, while the
 * pattern's pixels come out blue first.
 */
#include "wizard/paint/background_math.h"

#include <gtest/gtest.h>

namespace {

// Same byte order as a Windows COLORREF: red in bits 0 to 7, green in 8 to 15, blue in 16 to 23.
uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// Each channel moves as top + (bottom - top) * y² / height², truncated toward zero: at row 384 of
// 768 a rising channel gets 255 / 4 = 63 and a falling one 255 - 63 = 192. In the tall case 255 *
// 40000² exceeds 32 bits, and a height of 0 must not divide.
TEST(GradientColour, QuadraticPerChannel) {
    struct Case {
        const char* name;
        uint32_t top, bottom;
        int y, height;
        uint32_t expected;
    } cases[] = {
        {"first row is the top colour", Rgb(0, 0, 0), Rgb(0, 0, 255), 0, 768, Rgb(0, 0, 0)},
        {"half way is a quarter", Rgb(0, 0, 0), Rgb(0, 0, 255), 384, 768, Rgb(0, 0, 63)},
        {"last row almost the bottom colour", Rgb(0, 0, 0), Rgb(0, 0, 255), 767, 768, Rgb(0, 0, 254)},
        {"row H is the bottom colour", Rgb(0, 0, 0), Rgb(0, 0, 255), 768, 768, Rgb(0, 0, 255)},
        // Falling channels truncate toward zero, so they stay nearer the top colour.
        {"falling channel", Rgb(255, 0, 0), Rgb(0, 0, 0), 384, 768, Rgb(192, 0, 0)},
        {"channels move on their own", Rgb(10, 200, 30), Rgb(110, 100, 30), 50, 100, Rgb(35, 175, 30)},
        {"tall screen does not overflow", Rgb(0, 0, 0), Rgb(255, 255, 255), 40000, 50000, Rgb(163, 163, 163)},
        {"no height keeps the top colour", Rgb(1, 2, 3), Rgb(4, 5, 6), 0, 0, Rgb(1, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GradientColour(c.top, c.bottom, c.y, c.height), c.expected);
    }
}

TEST(DitherTable, EveryEntry) {
    // Each cell holds a value from 0 to 7; the pattern test below also checks that each value
    // appears in eight cells.
    const int kTable[64] = {
        0, 3, 1, 4, 2, 5, 3, 6,  //
        7, 4, 6, 3, 5, 2, 4, 1,  //
        2, 5, 3, 6, 4, 7, 5, 0,  //
        1, 6, 0, 5, 7, 4, 6, 3,  //
        4, 7, 5, 0, 6, 1, 7, 2,  //
        3, 0, 2, 7, 1, 6, 0, 5,  //
        6, 1, 7, 2, 0, 3, 1, 4,  //
        5, 2, 4, 1, 3, 0, 2, 7,
    };
    for (int k = 0; k < 64; ++k) EXPECT_EQ(DitherTable(k), kTable[k]) << k;
}

TEST(GradientPattern, PixelsTakeTheDitherTableColours) {
    // Black to blue over 64 rows: the band at 16 mixes rows 16, 24, ... 64 (72 and 80 clamped).
    uint8_t pixels[192];
    // Band start 16 of a 64-row gradient fills 64 pixels of three bytes each, the 192 bytes of
    // pixels.
    GradientPattern(Rgb(0, 0, 0), Rgb(0, 0, 255), 16, 64, pixels);
    for (int k = 0; k < 64; ++k) {
        SCOPED_TRACE(k);
        // Pixel k takes the colour of row 16 + 8 * DitherTable(k), clamped to the height: a table
        // value of 2 gives row 32 and blue 255 * 32² / 64² = 63.
        int row = 16 + 8 * DitherTable(k);
        if (row > 64) row = 64;
        EXPECT_EQ(pixels[3 * k], 255 * row * row / (64 * 64));  // blue first
        EXPECT_EQ(pixels[3 * k + 1], 0);
        EXPECT_EQ(pixels[3 * k + 2], 0);
    }
    // The pattern is balanced: each of the 8 colours covers 8 of the 64 pixels.
    for (int colour = 0; colour < 8; ++colour) {
        int count = 0;
        for (int k = 0; k < 64; ++k) count += DitherTable(k) == colour;
        EXPECT_EQ(count, 8) << "colour " << colour;
    }
}

// Centring uses (screen - picture) / 2 with C's truncation toward zero: (768 - 51) / 2 = 358, and
// a 1025-wide picture on 800 gives -225 / 2 = -112. Right and bottom take precedence over
// centring, and bits other than the picture's alignment change nothing.
TEST(PlacePicture, EveryAlignment) {
    struct Case {
        const char* name;
        uint32_t flags;
        int cw, ch, w, h, x, y;
    } cases[] = {
        {"top left", 0, 1024, 768, 100, 50, 0, 0},
        {"centred", LayoutPictureCentreX | LayoutPictureCentreY, 1024, 768, 100, 51, 462, 358},
        {"odd remainder truncates", LayoutPictureCentreX | LayoutPictureCentreY, 1025, 769, 100, 50, 462,
         359},
        {"right and bottom", LayoutPictureRight | LayoutPictureBottom, 1024, 768, 100, 50, 924, 718},
        {"right wins over centre", LayoutPictureRight | LayoutPictureCentreX, 1024, 768, 100, 50, 924, 0},
        {"bottom wins over centre", LayoutPictureBottom | LayoutPictureCentreY, 1024, 768, 100, 50, 0, 718},
        {"larger than the screen, centred", LayoutPictureCentreX | LayoutPictureCentreY, 800, 600, 1025, 701,
         -112, -50},
        {"larger than the screen, right", LayoutPictureRight, 800, 600, 1000, 700, -200, 0},
        {"other bits ignored", LayoutFullScreen | LayoutGradient | 0x80 | 0x400, 800, 600, 10, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset to -1 so a placement that leaves x or y unwritten fails even where 0 is expected.
        int x = -1, y = -1;
        PlacePicture(c.flags, c.cw, c.ch, c.w, c.h, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

}  // namespace
