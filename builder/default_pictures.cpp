/*
 * Draws the builder's default wizard pictures with integer arithmetic only, on an RGB canvas whose
 * shapes are given in eighths of a pixel. Canvas::Fill samples each pixel of a shape's bounding
 * box at sixteen points against an inside test, and Blend mixes the colour in by alpha times the
 * covered share. Circle and Polygon supply those tests. DrawBox builds an isometric box from three
 * faces and two tape strips. The public functions paint a background, lay shapes over it in call
 * order and pack the canvas with Dib.
 */
#include "builder/default_pictures.h"

#include "builder/picture_files.h"

namespace {

// Shapes are given in eighths of a pixel; each pixel is sampled at 4 x 4 points.
const int kUnit = 8;
const int kSamples = 16;

// Coordinates in eighths of a pixel; 64-bit to leave room for the squared distances in Circle and
// the cross products in Polygon.
struct Point {
    int64_t x, y;
};

struct Rgb {
    uint32_t red, green, blue;
};

struct Canvas {
    int width, height;
    std::vector<Rgb> pixels;  // top row first

    Canvas(int w, int h, Rgb fill) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}

    // Lays `colour` over pixel (x, y) with `alpha` (0..255) times `coverage` samples of 16.
    void Blend(int x, int y, Rgb colour, uint32_t alpha, uint32_t coverage) {
        // Row-major index: pixel (x, y) is at y * width + x, so callers must keep x and y inside
        // the canvas.
        Rgb& p = pixels[size_t(y) * size_t(width) + size_t(x)];
        // `whole` is full weight, 255 * 16 = 4080. Example: alpha 255 with all 16 samples covered
        // gives weight 4080 and the pixel becomes `colour`; alpha 18 with 8 samples gives weight
        // 144, about 3.5 % of `colour`.
        uint32_t weight = alpha * coverage, whole = 255 * kSamples;
        // Adding whole / 2 before dividing rounds to nearest instead of down.
        p.red = (p.red * (whole - weight) + colour.red * weight + whole / 2) / whole;
        p.green = (p.green * (whole - weight) + colour.green * weight + whole / 2) / whole;
        p.blue = (p.blue * (whole - weight) + colour.blue * weight + whole / 2) / whole;
    }

    // Blends a shape given by `inside` (a test of a point in eighths) over its bounding box.
    template <typename Inside>
    void Fill(int64_t left, int64_t top, int64_t right, int64_t bottom, Rgb colour, uint32_t alpha,
              Inside inside) {
        // Pixel range of the box, widened by one pixel each way so that the truncating division
        // (toward zero for negative values) cannot cut off an edge pixel.
        int x0 = int(left / kUnit) - 1, y0 = int(top / kUnit) - 1;
        int x1 = int(right / kUnit) + 1, y1 = int(bottom / kUnit) + 1;
        // Clamps the range to the canvas, so shapes may lie partly or wholly off it.
        for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < height; ++y) {
            for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < width; ++x) {
                uint32_t coverage = 0;
                // The 4 x 4 samples sit at offsets 1, 3, 5 and 7 eighths, the centres of equal
                // sub-squares of the pixel.
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i)
                        if (inside(Point{x * kUnit + 2 * i + 1, y * kUnit + 2 * j + 1})) ++coverage;
                // Pixels with no covered sample are left untouched.
                if (coverage) Blend(x, y, colour, alpha, coverage);
            }
        }
    }

    void Circle(Point centre, int64_t radius, Rgb colour, uint32_t alpha) {
        Fill(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius, colour, alpha,
             [&](Point p) {
                 int64_t dx = p.x - centre.x, dy = p.y - centre.y;
                 // The rim counts as inside, since equality passes.
                 return dx * dx + dy * dy <= radius * radius;
             });
    }

    // A convex polygon with its corners in either turning direction.
    void Polygon(const std::vector<Point>& corners, Rgb colour, uint32_t alpha) {
        // The bounding box starts from the first corner, so `corners` must not be empty.
        int64_t left = corners[0].x, right = left, top = corners[0].y, bottom = top;
        for (const Point& c : corners) {
            left = c.x < left ? c.x : left;
            right = c.x > right ? c.x : right;
            top = c.y < top ? c.y : top;
            bottom = c.y > bottom ? c.y : bottom;
        }
        Fill(left, top, right, bottom, colour, alpha, [&](Point p) {
            bool positive = false, negative = false;
            for (size_t i = 0; i < corners.size(); ++i) {
                const Point& a = corners[i];
                const Point& b = corners[(i + 1) % corners.size()];
                // Cross product of edge a->b with a->p; its sign tells which side of that edge p
                // lies on.
                int64_t cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
                if (cross > 0) positive = true;
                if (cross < 0) negative = true;
            }
            // Inside when no two edges see p on opposite sides, which holds for either winding; a
            // zero cross product (p on an edge's line) counts as neither side. The test is only
            // right for convex polygons.
            return !(positive && negative);
        });
    }

    std::vector<uint8_t> Dib() const {
        std::vector<uint32_t> rgb;
        rgb.reserve(pixels.size());
        // Packs each pixel as 0xRRGGBB, rows still top first.
        for (const Rgb& p : pixels) rgb.push_back((p.red << 16) | (p.green << 8) | p.blue);
        return Dib24FromPixels(width, height, rgb);
    }
};

struct BoxColours {
    // Face colours of the lid and the two sides, then of the tape on the lid and on the left side.
    Rgb top, left, right, tapeTop, tapeSide;
};

Point Mid(Point a, Point b) { return Point{(a.x + b.x) / 2, (a.y + b.y) / 2}; }
Point Add(Point a, Point b) { return Point{a.x + b.x, a.y + b.y}; }
Point Sub(Point a, Point b) { return Point{a.x - b.x, a.y - b.y}; }
Point Scale(Point a, int64_t num, int64_t den) { return Point{a.x * num / den, a.y * num / den}; }

// A box seen from above at the usual isometric angle, tied with a tape: `centre` is its front
// corner at mid height, `size` the length of its vertical edge, both in eighths of a pixel.
void DrawBox(Canvas* canvas, Point centre, int64_t size, const BoxColours& colours) {
    // `half` and `across` are the vertical and horizontal offsets of the side corners from
    // `centre`. Example: size 320 (40 pixels) gives half 160 and across 277.
    int64_t half = size / 2, across = size * 866 / 1000;  // cos 30 degrees
    Point top = {centre.x, centre.y - size};
    Point upperLeft = {centre.x - across, centre.y - half};
    Point upperRight = {centre.x + across, centre.y - half};
    Point lowerLeft = {centre.x - across, centre.y + half};
    Point lowerRight = {centre.x + across, centre.y + half};
    Point bottom = {centre.x, centre.y + size};
    // The lid, then the left and right sides, each a four-corner face sharing `centre`.
    canvas->Polygon({top, upperRight, centre, upperLeft}, colours.top, 255);
    canvas->Polygon({upperLeft, centre, bottom, lowerLeft}, colours.left, 255);
    canvas->Polygon({centre, upperRight, lowerRight, bottom}, colours.right, 255);

    // The tape runs across the lid parallel to its left edge, then down the left side.
    Point lidStart = Mid(top, upperRight), lidEnd = Mid(upperLeft, centre);
    // Half the tape's width, one seventh of a lid edge, so the strip is two sevenths of the edge
    // wide.
    Point acrossLid = Scale(Sub(upperRight, top), 1, 7);
    canvas->Polygon(
        {Sub(lidStart, acrossLid), Add(lidStart, acrossLid), Add(lidEnd, acrossLid), Sub(lidEnd, acrossLid)},
        colours.tapeTop, 255);
    // The side strip starts where the lid strip ends and runs to the middle of the left face's
    // bottom edge.
    Point sideEnd = Mid(lowerLeft, bottom);
    Point acrossSide = Scale(Sub(centre, upperLeft), 1, 7);
    canvas->Polygon({Sub(lidEnd, acrossSide), Add(lidEnd, acrossSide), Add(sideEnd, acrossSide),
                     Sub(sideEnd, acrossSide)},
                    colours.tapeSide, 255);
}

uint32_t Mix(uint32_t from, uint32_t to, int64_t step, int64_t steps) {
    // Rounded linear mix: step 0 gives `from`, step == steps gives `to`; steps must be positive.
    return uint32_t((int64_t(from) * (steps - step) + int64_t(to) * step + steps / 2) / steps);
}

}  // namespace

std::vector<uint8_t> DrawDefaultSidePicture(int height) {
    const int width = kDefaultSidePictureWidth;
    // A height below 1 is raised to 1 so the canvas is never empty.
    if (height < 1) height = 1;
    Canvas canvas(width, height, Rgb{0, 0, 0});

    // A diagonal gradient from deep blue at the top left to azure at the bottom right.
    const Rgb from = {20, 52, 104}, to = {44, 128, 196};
    // A row weighs three times a column, so the gradient runs mostly downward and the bottom-right
    // pixel reaches exactly `to`. Example: height 300 gives 3 * 299 + 163 = 1060 steps.
    int64_t steps = 3 * int64_t(height - 1) + (width - 1);
    if (steps < 1) steps = 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int64_t step = 3 * int64_t(y) + x;
            canvas.pixels[size_t(y) * width + x] =
                Rgb{Mix(from.red, to.red, step, steps), Mix(from.green, to.green, step, steps),
                    Mix(from.blue, to.blue, step, steps)};
        }
    }
    const Rgb white = {255, 255, 255};
    // The canvas height in eighths, so the shapes below scale with the picture's height.
    int64_t h = int64_t(height) * kUnit;
    // Low alphas (18, 12, 10) keep the white circles faint; this first one reaches past the left
    // and bottom edges.
    canvas.Circle(Point{-30 * kUnit, h - 20 * kUnit}, 120 * kUnit, white, 18);
    canvas.Circle(Point{150 * kUnit, h * 55 / 100}, 60 * kUnit, white, 12);
    canvas.Circle(Point{18 * kUnit, 36 * kUnit}, 28 * kUnit, white, 10);

    BoxColours colours = {{252, 253, 255}, {214, 228, 244}, {168, 196, 228}, {250, 202, 96}, {226, 170, 62}};
    // The box's front corner sits at 82 of the 164 pixels across and 30 % of the height plus 6
    // pixels down.
    DrawBox(&canvas, Point{82 * kUnit, h * 30 / 100 + 6 * kUnit}, 40 * kUnit, colours);
    return canvas.Dib();
}

std::vector<uint8_t> DrawDefaultBannerPicture(uint32_t background) {
    const int size = kDefaultBannerPictureSize;
    // `background` holds red in its low byte, then green, then blue.
    Canvas canvas(size, size, Rgb{background & 0xFF, (background >> 8) & 0xFF, (background >> 16) & 0xFF});
    BoxColours colours = {{118, 176, 234}, {54, 122, 200}, {30, 84, 160}, {250, 202, 96}, {226, 170, 62}};
    // Two pixels below the middle, with a 23-pixel vertical edge.
    DrawBox(&canvas, Point{size * kUnit / 2, size * kUnit / 2 + 2 * kUnit}, 23 * kUnit, colours);
    return canvas.Dib();
}
