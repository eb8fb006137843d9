// Pictures for the wizard: BMP and PNG files into packed DIBs, hostile image files, and the
// default pictures. The fixtures are made here, byte by byte or through libpng's writer.
#include <png.h>
#include <string.h>

#include "builder/default_pictures.h"
#include "builder/picture_files.h"
#include "builder/setup_reader.h"
#include "builder_fixture.h"

namespace {

// A 3 x 2 picture, top row first, 0xRRGGBB. Channels are 0 or 255 so that 16-bit pictures hold
// them exactly.
const std::vector<uint32_t> kPixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFFFF00};
// Six pixels fill three columns and two rows, so pixel (x, y) is kPixels[y * kWidth + x].
const int kWidth = 3, kHeight = 2;

// Writes the low 16 bits of v at at and at + 1, low byte first, as BMP headers store them. The
// vector must already reach at + 1.
void Put16(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    (*b)[at] = uint8_t(v);
    (*b)[at + 1] = uint8_t(v >> 8);
}
// Writes v as four bytes, low byte first. The vector must already reach at + 3.
void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = uint8_t(v >> (8 * i));
}

// The defaults give a 24-bit, bottom-up file with the 40-byte header. The test tables fill the
// fields in order, so {8, true} means 8 bits, top-down.
struct BmpOptions {
    int bits = 24;
    bool topDown = false;
    bool coreHeader = false;     // the 12-byte header of OS/2 files
    bool alphaV4 = false;        // 32 bits with a 108-byte header and an alpha mask
    uint32_t fourthByte = 0x7F;  // what 32-bit pixels carry besides the colour
};

// A BMP file of the pixels (colours beyond a small picture's palette are not used).
std::vector<uint8_t> MakeBmp(const std::vector<uint32_t>& pixels, int width, int height, BmpOptions o) {
    // Only files of 8 bits or fewer get a palette. Colours enter it in order of first appearance,
    // so kPixels gets indices 0 to 5, and twoColours gets black 0 and white 1.
    std::vector<uint32_t> palette;
    if (o.bits <= 8)
        for (uint32_t p : pixels)
            if (std::find(palette.begin(), palette.end(), p) == palette.end()) palette.push_back(p);
    // Core headers have no colour count: their table always has 2^bits entries.
    std::vector<uint32_t> table = palette;
    // For 8 bits this pads the six palette colours with zeros to 256 entries. Colours past the
    // palette are never indexed.
    if (o.coreHeader) table.resize(size_t(1) << o.bits, 0);
    uint32_t headerSize = o.coreHeader ? 12 : o.alphaV4 ? 108 : 40;
    // Core-header table entries are three bytes, blue, green, red. The other headers add a fourth,
    // reserved byte.
    size_t entry = o.coreHeader ? 3 : 4;
    // Rows are padded to a multiple of 4 bytes. For 3 pixels at 24 bits, (72 + 31) / 32 * 4 = 12
    // bytes. At 1 bit it is (3 + 31) / 32 * 4 = 4 bytes.
    size_t stride = (size_t(width) * o.bits + 31) / 32 * 4;
    // The 14-byte file header comes first, then the info header, then the table. For an 8-bit file
    // with six colours this gives 14 + 40 + 6 * 4 = 78.
    size_t pixelsAt = 14 + headerSize + entry * table.size();
    // The buffer starts zeroed, so the 1- and 4-bit cases can OR in just their index bits, and row
    // padding stays zero.
    std::vector<uint8_t> b(pixelsAt + stride * height, 0);
    b[0] = 'B';
    b[1] = 'M';
    // Bytes 2 and 10 of the file header hold the whole file size and where the pixels start.
    Put32(&b, 2, uint32_t(b.size()));
    Put32(&b, 10, uint32_t(pixelsAt));
    Put32(&b, 14, headerSize);
    if (o.coreHeader) {
        Put16(&b, 18, width);
        Put16(&b, 20, height);
        Put16(&b, 22, 1);
        Put16(&b, 24, o.bits);
    } else {
        Put32(&b, 18, width);
        // A negative height marks a top-down file. The cast to uint32_t keeps its two's-complement
        // bits.
        Put32(&b, 22, uint32_t(o.topDown ? -height : height));
        Put16(&b, 26, 1);
        Put16(&b, 28, o.bits);
        Put32(&b, 30, o.alphaV4 ? 3 : 0);  // BI_BITFIELDS or BI_RGB
        // The count written is the palette's own size, which is 0 for 16 bits and up. The core
        // branch has no such field.
        Put32(&b, 46, uint32_t(palette.size()));
        if (o.alphaV4) {
            // These are the red, green, blue and alpha masks. They match the pixel words written
            // below: 0xRRGGBB in the low three bytes and fourthByte on top.
            Put32(&b, 54, 0x00FF0000);
            Put32(&b, 58, 0x0000FF00);
            Put32(&b, 62, 0x000000FF);
            Put32(&b, 66, 0xFF000000);
        }
    }
    // Each 0xRRGGBB entry is written low byte first, so the bytes are blue, green, red. The
    // reserved fourth byte of 4-byte entries stays zero.
    for (size_t i = 0; i < table.size(); ++i) {
        b[14 + headerSize + entry * i] = uint8_t(table[i]);
        b[14 + headerSize + entry * i + 1] = uint8_t(table[i] >> 8);
        b[14 + headerSize + entry * i + 2] = uint8_t(table[i] >> 16);
    }
    for (int y = 0; y < height; ++y) {
        // Bottom-up files store the last picture row first: with height 2, picture row 0 goes to
        // file row 1.
        size_t row = pixelsAt + stride * size_t(o.topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(y * width + x)];
            // This is the colour's position in the palette. For 16 bits and up the palette is
            // empty, and the index is 0 and unused.
            uint32_t index = uint32_t(std::find(palette.begin(), palette.end(), p) - palette.begin());
            switch (o.bits) {
                case 1:
                    // The leftmost pixel takes the high bit: x = 2 is shifted left by 5.
                    b[row + x / 8] |= uint8_t(index << (7 - x % 8));
                    break;
                case 4:
                    // Even columns take the high nibble, odd columns the low one.
                    b[row + x / 2] |= uint8_t(index << (x % 2 ? 0 : 4));
                    break;
                case 8:
                    b[row + x] = uint8_t(index);
                    break;
                case 16:
                    // This keeps the top five bits of each channel, in 5-5-5 order. For example,
                    // 0xFF0000 becomes 0x1F << 10 = 0x7C00.
                    Put16(&b, row + 2 * x,
                          ((p >> 19) & 0x1F) << 10 | ((p >> 11) & 0x1F) << 5 | ((p >> 3) & 0x1F));
                    break;
                case 24:
                    b[row + 3 * x] = uint8_t(p);
                    b[row + 3 * x + 1] = uint8_t(p >> 8);
                    b[row + 3 * x + 2] = uint8_t(p >> 16);
                    break;
                case 32:
                    // With alphaV4 this top byte is what the alpha mask selects. Without it, it is
                    // just a fourth byte.
                    Put32(&b, row + 4 * x, (p & 0xFFFFFF) | (o.fourthByte << 24));
                    break;
            }
        }
    }
    return b;
}

// A PNG of 8-bit channels through libpng's simplified writer.
std::vector<uint8_t> MakePng(int width, int height, uint32_t format, const std::vector<uint8_t>& pixels) {
    png_image image;
    // libpng's simplified API wants the png_image zeroed and its version set before any call.
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.format = format;
    png_alloc_size_t size = 0;
    // With no buffer, libpng only reports in size the number of bytes the PNG needs.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        << image.message;
    std::vector<uint8_t> bytes(size);
    // The second call writes the file and sets size to the bytes actually written. The vector is
    // then cut to that length.
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
    bytes.resize(size);
    return bytes;
}

// This holds the decoded DIB together with what ParseDib reads from it.
struct Decoded {
    std::vector<uint8_t> dib;
    DibInfo info;
};

// The default background is white. Decoding must succeed, and the parsed size must equal the whole
// buffer, so the DIB ends exactly where its pixels end.
Decoded Decode(const std::vector<uint8_t>& file, uint32_t background = 0x00FFFFFF) {
    Decoded d;
    std::string error;
    EXPECT_TRUE(DecodePicture(file, background, &d.dib, &error)) << error;
    EXPECT_TRUE(ParseDib(d.dib.data(), d.dib.size(), &d.info));
    EXPECT_EQ(d.info.size, d.dib.size());
    return d;
}

// The expected pixels are row-major 0xRRGGBB values. Entry i is compared with column i % width,
// row i / width.
void ExpectPixels(const Decoded& d, const std::vector<uint32_t>& pixels, int width, const std::string& what) {
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(DibPixel(d.dib.data(), d.info, int(i % width), int(i / width)), pixels[i])
            << what << ", pixel " << i;
}

TEST(PictureFileTest, BmpOfEveryDepthKeepsItsPixels) {
    // A 1-bit palette holds only two colours, so that case uses black and white instead of
    // kPixels.
    const std::vector<uint32_t> twoColours = {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000};
    struct Case {
        const char* what;
        BmpOptions options;
        int storedBits;  // 8 bits and fewer keep their colour table; the rest become 24-bit
    } cases[] = {
        {"1 bit", {1}, 1},
        {"4 bits", {4}, 4},
        {"8 bits", {8}, 8},
        {"8 bits, top-down", {8, true}, 8},
        {"8 bits, OS/2 header", {8, false, true}, 8},
        {"16 bits", {16}, 24},
        {"24 bits", {24}, 24},
        {"24 bits, top-down", {24, true}, 24},
        {"32 bits, fourth byte ignored", {32}, 24},
        {"32 bits with alpha mask, all opaque", {32, false, false, true, 0xFF}, 24},
        {"32 bits with alpha mask, all zero (no alpha)", {32, false, false, true, 0x00}, 24},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t>& pixels = c.options.bits == 1 ? twoColours : kPixels;
        Decoded d = Decode(MakeBmp(pixels, kWidth, kHeight, c.options));
        EXPECT_EQ(d.info.bitCount, c.storedBits) << c.what;
        EXPECT_EQ(d.info.width, kWidth) << c.what;
        EXPECT_EQ(d.info.height, kHeight) << c.what;
        // Stored as the engine draws it: a 40-byte header, bottom-up, a full colour table.
        StoredBitmapInfoHeader header;
        // Even top-down input must come back with a positive height and no compression.
        memcpy(&header, d.dib.data(), sizeof header);
        EXPECT_EQ(header.size, 40u) << c.what;
        EXPECT_EQ(header.height, kHeight) << c.what;
        EXPECT_EQ(header.compression, 0u) << c.what;
        // The colour table is filled out to 2^bits entries: 2, 16 or 256. This holds although the
        // 4- and 8-bit files list only six colours.
        if (c.storedBits <= 8) EXPECT_EQ(d.info.colours, 1u << c.storedBits) << c.what;
        ExpectPixels(d, pixels, kWidth, c.what);
    }
}

TEST(PictureFileTest, TransparencyIsLaidOverTheBackground) {
    // A 32-bit BMP with an alpha mask: half-transparent red over a blue background.
    BmpOptions options;
    options.bits = 32;
    options.alphaV4 = true;
    options.fourthByte = 0x80;
    uint32_t blue = 0x00FF0000;  // COLORREF
    Decoded bmp = Decode(MakeBmp({0xFF0000}, 1, 1, options), blue);
    // Rounding to nearest, 128 of red over the blue background gives (255 * 128 + 127) / 255 = 128
    // for red. It gives (255 * 127 + 127) / 255 = 127 for blue, and green stays 0, so the expected
    // value is 0x80007F.
    uint32_t red = (255 * 128 + 127) / 255, other = (255 * 127 + 127) / 255;
    EXPECT_EQ(DibPixel(bmp.dib.data(), bmp.info, 0, 0), red << 16 | other);

    // A PNG with alpha: opaque, transparent and half-transparent pixels over the background.
    std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 128};
    Decoded png = Decode(MakePng(3, 1, PNG_FORMAT_RGBA, rgba), 0x00FFFFFF);
    // Alpha is blended into the background, so no alpha channel is kept.
    EXPECT_EQ(png.info.bitCount, 24);
    EXPECT_EQ(DibPixel(png.dib.data(), png.info, 0, 0), 0xFF0000u);
    EXPECT_EQ(DibPixel(png.dib.data(), png.info, 1, 0), 0xFFFFFFu);  // fully transparent: the background
    uint32_t half = DibPixel(png.dib.data(), png.info, 2, 0);
    EXPECT_EQ(half & 0xFF, 0xFFu);  // blue stays
    // Only a range is checked here, not an exact blended value.
    EXPECT_GT(half >> 16, 0x60u);   // red and green come from the white background
    EXPECT_LT(half >> 16, 0xD0u);
}

TEST(PictureFileTest, PngKindsBecome24BitDibs) {
    std::vector<uint8_t> rgb;
    // libpng's RGB format takes the bytes red, green, blue, one pixel after another with no row
    // padding.
    for (uint32_t p : kPixels) rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    Decoded colour = Decode(MakePng(kWidth, kHeight, PNG_FORMAT_RGB, rgb));
    EXPECT_EQ(colour.info.bitCount, 24);
    ExpectPixels(colour, kPixels, kWidth, "RGB");

    // 5 pixels wide: the rows of the DIB are padded to 4 bytes.
    std::vector<uint8_t> gray = {0, 64, 128, 192, 255, 255, 192, 128, 64, 0};
    Decoded g = Decode(MakePng(5, 2, PNG_FORMAT_GRAY, gray));
    // There is no colour table. Each row of 5 * 3 = 15 bytes is padded to 16, so the size is 40 +
    // 32 = 72.
    EXPECT_EQ(g.info.size, 40u + 2 * 16);
    // Only the first row is checked.
    ExpectPixels(g, {0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xFFFFFF}, 5, "gray");
}

TEST(PictureFileTest, HostileFilesAreRefusedWithAReason) {
    // Each case below patches one field of this valid 8-bit file: 10 pixel offset, 14 header size,
    // 18 width, 22 height, 26 planes, 28 bits, 30 compression, 46 colour count. At 22, 0x80000000
    // is the most negative height.
    std::vector<uint8_t> good = MakeBmp(kPixels, kWidth, kHeight, BmpOptions{8});
    auto with = [&](size_t at, uint32_t value, int bytes) {
        std::vector<uint8_t> b = good;
        if (bytes == 2)
            Put16(&b, at, value);
        else
            Put32(&b, at, value);
        return b;
    };
    // A valid 3 x 2 gray PNG, cut to 30 bytes in one of the cases.
    std::vector<uint8_t> png = MakePng(kWidth, kHeight, PNG_FORMAT_GRAY, std::vector<uint8_t>(6, 7));
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* message;
    } cases[] = {
        {"empty", {}, "not a BMP or PNG file"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a BMP or PNG file"},
        {"only the signature", {'B', 'M'}, "cut short"},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 40), "cut short"},
        {"unknown header size", with(14, 20, 4), "unknown BMP header size 20"},
        {"no width", with(18, 0, 4), "damaged"},
        {"two planes", with(26, 2, 2), "damaged"},
        {"too wide", with(18, 5000, 4), "at most 4000"},
        {"hugely tall, top-down", with(22, 0x80000000u, 4), "at most 4000"},
        {"2 bits per pixel", with(28, 2, 2), "2 bits per pixel are not supported"},
        {"run-length compressed", with(30, 1, 4), "run-length compressed"},
        {"JPEG inside", with(30, 4, 4), "BMP compression 4 is not supported"},
        {"bit fields on 8 bits", with(30, 3, 4), "BMP compression 3 is not supported"},
        {"too many colours", with(46, 300, 4), "a colour table of 300 entries"},
        {"colour table past the end", with(46, 256, 4), "colour table is cut short"},
        {"pixels past the end", std::vector<uint8_t>(good.begin(), good.end() - 1),
         "pixel data is cut short"},
        {"pixel offset past the end", with(10, 0xFFFFFFF0u, 4), "pixel data is cut short"},
        {"PNG cut short", std::vector<uint8_t>(png.begin(), png.begin() + 30), "not a readable PNG file"},
        {"PNG too wide", MakePng(4100, 1, PNG_FORMAT_GRAY, std::vector<uint8_t>(4100, 0)), "at most 4000"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> dib;
        std::string error;
        // Every case must fail, and the reason only has to contain the expected words.
        EXPECT_FALSE(DecodePicture(c.file, 0, &dib, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(DefaultPictureTest, SizesAndSameBytesEveryTime) {
    std::vector<uint8_t> side = DrawDefaultSidePicture(300);
    DibInfo info;
    ASSERT_TRUE(ParseDib(side.data(), side.size(), &info));
    EXPECT_EQ(info.width, 164);
    EXPECT_EQ(info.height, 300);
    EXPECT_EQ(info.bitCount, 24);
    // A second call must give byte-for-byte the same picture.
    EXPECT_EQ(side, DrawDefaultSidePicture(300));
    // A taller window gets a taller picture.
    ASSERT_TRUE(ParseDib(DrawDefaultSidePicture(400).data(), DrawDefaultSidePicture(400).size(), &info));
    EXPECT_EQ(info.height, 400);

    // The banner picture stands on the banner's colour: its corners are that colour.
    std::vector<uint8_t> banner = DrawDefaultBannerPicture(0x00E0D0C0);
    ASSERT_TRUE(ParseDib(banner.data(), banner.size(), &info));
    EXPECT_EQ(info.width, 55);
    EXPECT_EQ(info.height, 55);
    // These are opposite corners of the 55 x 55 picture. The centre, 27, 27, must differ.
    EXPECT_EQ(DibPixel(banner.data(), info, 0, 0), 0xC0D0E0u);
    EXPECT_EQ(DibPixel(banner.data(), info, 54, 54), 0xC0D0E0u);
    EXPECT_NE(DibPixel(banner.data(), info, 27, 27), 0xC0D0E0u);  // the box
}

TEST_F(BuilderTest, ProjectPicturesGoIntoThePictureTable) {
    Write("art/side.bmp", [] {
        // A single-colour 8-bit file, so its palette has one entry.
        std::vector<uint8_t> b = MakeBmp(std::vector<uint32_t>(150 * 280, 0x336699), 150, 280, BmpOptions{8});
        return std::string(b.begin(), b.end());
    }());
    std::vector<uint8_t> rgb(60 * 50 * 3, 200);
    std::vector<uint8_t> png = MakePng(60, 50, PNG_FORMAT_RGB, rgb);
    Write("art/banner.png", std::string(png.begin(), png.end()));
    ASSERT_EQ(
        Build("[setup]\nside_picture = \"art/side.bmp\"\nbanner_picture = \"art/banner.png\"\n[[language]]\n")
            .code,
        0);
    SetupContents setup;
    ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
    // The streamed problems[0] is evaluated only when the assertion fails, so it never reads an
    // empty vector.
    ASSERT_TRUE(setup.problems.empty()) << setup.problems[0];
    ASSERT_EQ(setup.pictures.size(), 2u);
    // Pictures are numbered from 1, side picture first, then banner. 0 is left to mean no picture,
    // as the frames below use it.
    EXPECT_EQ(setup.pictures[0].index, 1u);
    EXPECT_EQ(setup.pictures[0].info.width, 150);
    EXPECT_EQ(setup.pictures[0].info.bitCount, 8);  // kept with its colour table
    EXPECT_EQ(setup.pictures[1].index, 2u);
    EXPECT_EQ(setup.pictures[1].info.width, 60);
    EXPECT_EQ(setup.pictures[1].info.bitCount, 24);
    for (const ReadPicture& picture : setup.pictures) EXPECT_EQ(picture.offset % 4, 0u);  // drawn in place

    // "" asks for no picture: the frames name none, and without any there is no table.
    ASSERT_EQ(Build("[setup]\nside_picture = \"\"\nbanner_picture = \"\"\n[[language]]\n").code, 0);
    ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
    EXPECT_FALSE(setup.hasPictureTable);
    for (const ReadPageFrame& frame : setup.pageFrames) {
        EXPECT_EQ(frame.frame.sidePanelPicture, 0u);
        EXPECT_EQ(frame.frame.bannerPicture, 0u);
    }
}

TEST_F(BuilderTest, UnreadablePictureNamesTheLine) {
    std::vector<uint8_t> bmp = MakeBmp(kPixels, kWidth, kHeight, BmpOptions{8});
    Put32(&bmp, 30, 1);  // run-length compressed
    Write("art/rle.bmp", std::string(bmp.begin(), bmp.end()));
    CommandResult result = Build("[setup]\nname = \"x\"\n\nbanner_picture = 'art/rle.bmp'\n[[language]]\n");
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find(Path("project.toml") + ":4:"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("banner_picture 'art/rle.bmp': run-length compressed"), std::string::npos)
        << result.err;
}

}  // namespace
