// The background's painting into a 32-bit bitmap, read back pixel by pixel: the solid fill of the
// update rectangle, the gradient row by row (NT 4.0) and in dithered bands, and the picture
// tiled, stretched and placed.
#include "wizard/paint/background.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "base/run_state.h"
#include "wizard/paint/background_math.h"

namespace {

// A memory context with a top-down 32-bit bitmap of width x height, zero-filled.
class Canvas {
public:
    // The negative height makes the DIB top-down, so row 0 is the top and bits_[y * width_ + x] is
    // pixel (x, y); tests read 0 as a pixel nothing was painted on.
    Canvas(int width, int height) : width_(width) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        // The previously selected object is kept so the destructor can select it back before
        // deleting the bitmap.
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    // The pixel as a COLORREF.
    COLORREF At(int x, int y) {
        // GdiFlush lets GDI drawing still waiting in its queue reach the section's memory before
        // that memory is read directly.
        GdiFlush();
        uint32_t p = bits_[y * width_ + x];
        // Each pixel is stored as 0x00RRGGBB with blue in the low byte, while COLORREF keeps red
        // low, so the channels are swapped: a stored 0x00336699 becomes RGB(0x33, 0x66, 0x99).
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

private:
    int width_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    uint32_t* bits_ = nullptr;
};

SetupLayoutHeader Layout(uint32_t flags, COLORREF top, COLORREF bottom) {
    SetupLayoutHeader layout = {};
    // LayoutFullScreen is set in every layout; the tests vary only the extra flags and the two
    // colours, the fill colour and the gradient's end.
    layout.flags = LayoutFullScreen | flags;
    layout.backgroundColour = top;
    layout.gradientEndColour = bottom;
    return layout;
}

TEST(FillBackground, SolidFillCoversTheUpdateRectangleOnly) {
    Canvas canvas(32, 32);
    RECT client = {0, 0, 32, 32}, update = {4, 6, 20, 10};
    FillBackground(canvas.dc(), Layout(0, RGB(0x33, 0x66, 0x99), RGB(255, 0, 0)), client, update);
    EXPECT_EQ(canvas.At(4, 6), RGB(0x33, 0x66, 0x99));
    EXPECT_EQ(canvas.At(19, 9), RGB(0x33, 0x66, 0x99));
    // The update rectangle's right and bottom edges are exclusive: column 20 and row 10 stay 0.
    EXPECT_EQ(canvas.At(20, 9), 0u);
    EXPECT_EQ(canvas.At(4, 10), 0u);
}

TEST(FillBackground, GradientRowByRowOnNT4) {
    Canvas canvas(8, 100);
    RECT client = {0, 0, 8, 100};
    ::Run.isNT4 = true;
    FillBackground(canvas.dc(), Layout(LayoutGradient, RGB(0, 0, 0), RGB(40, 80, 255)), client, client);
    ::Run.isNT4 = false;
    for (int y = 0; y < 100; ++y) {
        SCOPED_TRACE(y);
        // Each screen row must carry exactly the GradientColour of its own row out of 100.
        EXPECT_EQ(canvas.At(3, y), GradientColour(RGB(0, 0, 0), RGB(40, 80, 255), y, 100));
    }
}

TEST(FillBackground, GradientInDitheredBands) {
    Canvas canvas(16, 40);
    RECT client = {0, 0, 16, 40};
    COLORREF top = RGB(200, 0, 10), bottom = RGB(0, 255, 250);
    FillBackground(canvas.dc(), Layout(LayoutGradient, top, bottom), client, client);
    // The pattern is bottom-up: screen row r of a band shows pattern row 7 - r.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 16; ++x) {
            // For y = 13, band is 8 and the table is read at pattern row 7 - 5 = 2, column x & 7;
            // the entry found moves the sampled row down by whole bands of 8, so an entry of 1
            // samples row 16.
            int band = y & ~7, colour = DitherTable((7 - (y & 7)) * 8 + (x & 7));
            int row = band + 8 * colour;
            // A sampled row past the client's 40 rows is clamped to 40, the bottom colour.
            ASSERT_EQ(canvas.At(x, y), GradientColour(top, bottom, row < 40 ? row : 40, 40))
                << x << ", " << y;
        }
}

// A 3 x 2 24-bit picture: top row red, green, blue; bottom row white, black, grey.
struct TestPicture {
    TestPicture() {
        BITMAPINFOHEADER h = {};
        h.biSize = sizeof h;
        h.biWidth = 3;
        h.biHeight = 2;
        h.biPlanes = 1;
        h.biBitCount = 24;
        // The DIB is the 40-byte header plus two rows of 3 * 3 = 9 pixel bytes, each padded to 12
        // for DWORD alignment, so the bottom row starts at offset 40 and the top row at 52.
        dib.resize(sizeof h + 2 * 12);
        memcpy(dib.data(), &h, sizeof h);
        const uint8_t rows[2][9] = {{255, 255, 255, 0, 0, 0, 128, 128, 128},  // bottom row first, BGR
                                    {0, 0, 255, 0, 255, 0, 255, 0, 0}};
        memcpy(&dib[40], rows[0], 9);
        memcpy(&dib[52], rows[1], 9);
        PictureFromDib(dib.data(), &picture);
    }
    std::vector<uint8_t> dib;
    Picture picture;
};

const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
               kWhite = RGB(255, 255, 255);

// Every case draws the 3 x 2 picture into a fresh 10 x 8 canvas and checks a few pixels, a 0
// marking one the picture must not reach; centred puts its corner at ((10 - 3) / 2, (8 - 2) / 2) =
// (3, 3), right and bottom at (7, 6), and tiling repeats it every 3 columns and 2 rows.
TEST(DrawBackgroundPicture, EveryPlacement) {
    TestPicture p;
    struct Point {
        int x, y;
        COLORREF colour;
    };
    struct Case {
        const char* name;
        uint32_t flags;
        std::vector<Point> points;
    } cases[] = {
        {"top left", 0, {{0, 0, kRed}, {2, 0, kBlue}, {0, 1, kWhite}, {3, 0, 0}, {0, 2, 0}}},
        {"centred",
         LayoutPictureCentreX | LayoutPictureCentreY,
         {{3, 3, kRed}, {5, 4, RGB(128, 128, 128)}, {2, 3, 0}}},
        {"right and bottom",
         LayoutPictureRight | LayoutPictureBottom,
         {{7, 6, kRed}, {9, 7, RGB(128, 128, 128)}, {6, 6, 0}}},
        {"right wins over centre", LayoutPictureRight | LayoutPictureCentreX, {{7, 0, kRed}, {6, 0, 0}}},
        {"bottom wins over centre", LayoutPictureBottom | LayoutPictureCentreY, {{0, 6, kRed}, {0, 5, 0}}},
        {"tile",
         LayoutPictureTile,
         {{0, 0, kRed},
          {3, 0, kRed},
          {9, 6, kRed},
          {4, 2, kGreen},
          {8, 6, kBlue},
          {8, 7, RGB(128, 128, 128)}}},
        {"tile wins over stretch", LayoutPictureTile | LayoutPictureStretch, {{3, 2, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(10, 8);
        RECT client = {0, 0, 10, 8};
        DrawBackgroundPicture(canvas.dc(), p.picture, client, c.flags);
        for (const Point& point : c.points)
            EXPECT_EQ(canvas.At(point.x, point.y), point.colour) << point.x << ", " << point.y;
    }
}

TEST(DrawBackgroundPicture, LargerThanTheClientIsDrawnOnce) {
    TestPicture p;
    Canvas canvas(2, 1);
    RECT client = {0, 0, 2, 1};
    // Aligned right, the 3-pixel picture starts at x = 2 - 3 = -1: red falls off the left edge and
    // only green and blue are left on the canvas.
    DrawBackgroundPicture(canvas.dc(), p.picture, client, LayoutPictureRight);
    EXPECT_EQ(canvas.At(0, 0), kGreen);
    EXPECT_EQ(canvas.At(1, 0), kBlue);
}

TEST(DrawBackgroundPicture, StretchCoversTheClientArea) {
    TestPicture p;
    Canvas canvas(30, 20);
    RECT client = {0, 0, 30, 20};
    DrawBackgroundPicture(canvas.dc(), p.picture, client, LayoutPictureStretch);
    EXPECT_EQ(canvas.At(0, 0), kRed);
    EXPECT_EQ(canvas.At(29, 0), kBlue);
    EXPECT_EQ(canvas.At(0, 19), kWhite);
    EXPECT_EQ(canvas.At(29, 19), RGB(128, 128, 128));
    // Of the same size it is copied as it is.
    Canvas same(3, 2);
    RECT exact = {0, 0, 3, 2};
    DrawBackgroundPicture(same.dc(), p.picture, exact, LayoutPictureStretch);
    EXPECT_EQ(same.At(1, 0), kGreen);
    EXPECT_EQ(same.At(1, 1), 0u);
}

}  // namespace
