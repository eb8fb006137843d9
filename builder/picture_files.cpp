/*
 * Turns BMP and PNG file bytes into the packed DIBs the header describes, and reads pixels back
 * out of such DIBs. DecodePicture picks a decoder by the file's signature. DecodeBmp copies
 * palette pictures row by row with a full colour table, and turns 16-, 24- and 32-bit ones into
 * 0xRRGGBB pixels that Dib24FromPixels packs. DecodePng lets libpng write bottom-up BGR rows
 * straight after a DibHeader. ParseDib checks a DIB with the engine's CheckDib before DibPixel may
 * index into it.
 */
#include "builder/picture_files.h"

#include <png.h>
#include <string.h>

#include "builder/file_sources.h"
#include "format/install_data_checks.h"

namespace {

// Values of the BITMAPINFOHEADER compression field.
const uint32_t kBiRgb = 0;
const uint32_t kBiRle8 = 1;
const uint32_t kBiRle4 = 2;
const uint32_t kBiBitFields = 3;
const uint32_t kBiAlphaBitFields = 6;

const size_t kFileHeaderSize = 14;  // BITMAPFILEHEADER
const size_t kCoreHeaderSize = 12;  // BITMAPCOREHEADER of OS/2 files
const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Bytes of one row of pixels, padded to 4 bytes.
uint64_t RowBytes(int64_t width, int bits) { return (uint64_t(width) * uint64_t(bits) + 31) / 32 * 4; }

// A 40-byte header for an uncompressed bottom-up DIB; `colours` goes to clrUsed (0 for 24-bit).
// For 5 x 2 pixels at 24 bits, sizeImage is 16 x 2 = 32 bytes, since RowBytes pads 15 bytes to 16.
std::vector<uint8_t> DibHeader(int width, int height, int bits, uint32_t colours) {
    StoredBitmapInfoHeader header = {};
    header.size = sizeof header;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bitCount = uint16_t(bits);
    header.compression = kBiRgb;
    header.sizeImage = uint32_t(RowBytes(width, bits) * uint64_t(height));
    header.clrUsed = colours;
    // The header's bytes are copied as they lie in memory, so the struct's layout is the stored
    // layout.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&header);
    return std::vector<uint8_t>(bytes, bytes + sizeof header);
}

// One channel of a bit-field pixel, scaled to 0..255.
uint32_t Channel(uint32_t value, uint32_t mask) {
    // A zero mask would leave the shift loop below without an end, so such a channel reads as 0.
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask & (1u << shift))) ++shift;
    // The channel is shifted down and scaled by its own maximum: with mask 0x03E0 the shift is 5
    // and top 31, so a part of 16 gives (4080 + 15) / 31 = 132 and 31 gives 255.
    uint64_t top = uint64_t(mask) >> shift;
    uint64_t part = (uint64_t(value) & mask) >> shift;
    return uint32_t((part * 255 + top / 2) / top);
}

// A colour channel laid over the background's channel with `alpha` (0..255).
uint8_t Over(uint32_t colour, uint32_t background, uint32_t alpha) {
    // Rounded blend: colour 200 over background 100 at alpha 128 gives (25600 + 12700 + 127) / 255
    // = 150.
    return uint8_t((colour * alpha + background * (255 - alpha) + 127) / 255);
}

// Masks of each channel within a 16- or 32-bit pixel; an alpha of 0 means the picture has no
// alpha.
struct BitFields {
    uint32_t red, green, blue, alpha;
};

// Decodes an uncompressed or bit-field BMP; `b` holds the whole file.
bool DecodeBmp(const std::vector<uint8_t>& b, uint32_t background, std::vector<uint8_t>* dib,
               std::string* error) {
    // Both header sizes are read before anything else, so the file header and at least a core
    // header must be present.
    if (b.size() < kFileHeaderSize + kCoreHeaderSize) {
        *error = "the BMP file is cut short";
        return false;
    }
    // Offset 10 of BITMAPFILEHEADER holds where the pixel rows start, offset 14 the size of the
    // info header that follows.
    uint32_t pixelsAt = Le32(&b[10]);
    uint32_t headerSize = Le32(&b[14]);
    const uint8_t* h = &b[kFileHeaderSize];
    int64_t width, height;
    uint32_t planes, bits, compression = kBiRgb, colourCount = 0;
    size_t entrySize = 4;  // RGBQUAD; RGBTRIPLE in core headers
    // Core headers hold unsigned 16-bit sides, so their pictures are never top-down and never use
    // bit fields.
    if (headerSize == kCoreHeaderSize) {
        width = Le16(h + 4);
        height = Le16(h + 6);
        planes = Le16(h + 8);
        bits = Le16(h + 10);
        entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 124) {
        if (b.size() < kFileHeaderSize + headerSize) {
            *error = "the BMP file is cut short";
            return false;
        }
        width = int32_t(Le32(h + 4));
        height = int32_t(Le32(h + 8));
        planes = Le16(h + 12);
        bits = Le16(h + 14);
        compression = Le32(h + 16);
        colourCount = Le32(h + 32);
    } else {
        *error = "unknown BMP header size " + std::to_string(headerSize);
        return false;
    }
    // A negative height marks rows stored top row first; the output is always bottom-up.
    bool topDown = height < 0;
    int64_t rows = topDown ? -height : height;
    if (planes != 1 || width <= 0 || rows == 0) {
        *error = "the BMP header is damaged";
        return false;
    }
    if (width > kMaxPictureSide || rows > kMaxPictureSide) {
        *error = "the picture is " + std::to_string(width) + " x " + std::to_string(rows) +
                 " pixels; at most " + std::to_string(kMaxPictureSide) + " on each side";
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        *error = std::to_string(bits) + " bits per pixel are not supported";
        return false;
    }
    if (compression == kBiRle4 || compression == kBiRle8) {
        *error = "run-length compressed BMP files are not supported";
        return false;
    }
    bool bitFields = compression == kBiBitFields || compression == kBiAlphaBitFields;
    // Bit fields are only taken with 16 or 32 bits; every other compression value is refused here.
    if (compression != kBiRgb && !(bitFields && (bits == 16 || bits == 32))) {
        *error = "BMP compression " + std::to_string(compression) + " is not supported";
        return false;
    }

    // Bit fields: in the header from version 2 on, else right after the 40-byte header.
    size_t tableAt = kFileHeaderSize + headerSize;
    // Defaults: 5-5-5 for 16 bits, 8-8-8 otherwise, with no alpha mask, so a 32-bit BI_RGB picture
    // is never blended.
    BitFields fields =
        bits == 16 ? BitFields{0x7C00, 0x03E0, 0x001F, 0} : BitFields{0xFF0000, 0xFF00, 0xFF, 0};
    if (bitFields) {
        // The masks sit at offset 40 of the info header, inside a larger header or just after a
        // 40-byte one.
        size_t at = kFileHeaderSize + 40;
        // Headers of 56 bytes or more carry an alpha mask as the fourth field.
        size_t count = compression == kBiAlphaBitFields || headerSize >= 56 ? 4 : 3;
        if (at + 4 * count > b.size()) {
            *error = "the BMP file is cut short";
            return false;
        }
        fields = {Le32(&b[at]), Le32(&b[at + 4]), Le32(&b[at + 8]), count == 4 ? Le32(&b[at + 12]) : 0};
        if (headerSize == 40) tableAt += 4 * count;
    }

    uint64_t rowBytes = RowBytes(width, int(bits));
    // Checked in 64 bits; with sides of at most 4000 the product cannot overflow.
    if (uint64_t(pixelsAt) + rowBytes * uint64_t(rows) > b.size()) {
        *error = "the BMP pixel data is cut short";
        return false;
    }
    // Source row of output row r (output rows are bottom-up).
    auto sourceRow = [&](int64_t r) {
        return &b[pixelsAt + size_t(rowBytes * uint64_t(topDown ? rows - 1 - r : r))];
    };

    if (bits <= 8) {
        // A palette picture may index up to 2^bits entries: 2 for 1 bit, 16 for 4, 256 for 8.
        uint32_t full = 1u << bits;
        if (colourCount == 0) colourCount = full;
        if (colourCount > full) {
            *error = "a colour table of " + std::to_string(colourCount) + " entries for " +
                     std::to_string(bits) + " bits per pixel";
            return false;
        }
        if (tableAt + entrySize * colourCount > b.size()) {
            *error = "the BMP colour table is cut short";
            return false;
        }
        // Always the full table: an index past a short table then still names black.
        *dib = DibHeader(int(width), int(rows), int(bits), full);
        // Only the first colourCount entries are read, which the check above bounds; the rest stay
        // black.
        for (uint32_t i = 0; i < full; ++i) {
            const uint8_t* entry = &b[tableAt + entrySize * i];
            uint8_t quad[4] = {0, 0, 0, 0};
            // Three bytes keep blue, green, red in order for both RGBQUAD and 3-byte RGBTRIPLE
            // entries, and the reserved fourth byte is written as 0.
            if (i < colourCount) memcpy(quad, entry, 3);
            dib->insert(dib->end(), quad, quad + 4);
        }
        for (int64_t r = 0; r < rows; ++r) {
            const uint8_t* row = sourceRow(r);
            dib->insert(dib->end(), row, row + rowBytes);
        }
        return true;
    }

    // 16, 24 and 32 bits become 24-bit. A 32-bit BI_RGB picture has no alpha (Windows ignores
    // the fourth byte); with bit fields the alpha mask counts, unless every pixel leaves it 0.
    auto pixelAt = [&](const uint8_t* row, int64_t x) -> uint32_t {
        if (bits == 16) return Le16(row + 2 * x);
        if (bits == 24)
            return uint32_t(row[3 * x]) | (uint32_t(row[3 * x + 1]) << 8) | (uint32_t(row[3 * x + 2]) << 16);
        return Le32(row + 4 * x);
    };
    // Scanned first so that a bit-field picture whose alpha bits are all zero keeps its colours
    // instead of becoming pure background.
    bool useAlpha = false;
    if (bits == 32 && fields.alpha) {
        for (int64_t r = 0; r < rows && !useAlpha; ++r)
            for (int64_t x = 0; x < width && !useAlpha; ++x)
                if (pixelAt(sourceRow(r), x) & fields.alpha) useAlpha = true;
    }
    if (bits == 24) fields = {0xFF0000, 0xFF00, 0xFF, 0};
    // At most 4000 x 4000 entries, one 0xRRGGBB value per pixel, top row first as Dib24FromPixels
    // expects.
    std::vector<uint32_t> pixels(size_t(width * rows));
    for (int64_t y = 0; y < rows; ++y) {
        const uint8_t* row = sourceRow(rows - 1 - y);  // top row first
        for (int64_t x = 0; x < width; ++x) {
            uint32_t value = pixelAt(row, x);
            uint32_t red = Channel(value, fields.red), green = Channel(value, fields.green),
                     blue = Channel(value, fields.blue);
            if (useAlpha) {
                uint32_t alpha = Channel(value, fields.alpha);
                // The background is a COLORREF: red in the low byte and blue in bits 16 to 23, the
                // reverse of the pixel values here.
                red = Over(red, background & 0xFF, alpha);
                green = Over(green, (background >> 8) & 0xFF, alpha);
                blue = Over(blue, (background >> 16) & 0xFF, alpha);
            }
            pixels[size_t(y * width + x)] = (red << 16) | (green << 8) | blue;
        }
    }
    *dib = Dib24FromPixels(int(width), int(rows), pixels);
    return true;
}

// Decodes a PNG through libpng's simplified reader straight into bottom-up 24-bit rows.
bool DecodePng(const std::vector<uint8_t>& bytes, uint32_t background, std::vector<uint8_t>* dib,
               std::string* error) {
    // The simplified reader needs the structure zeroed and its version set before reading begins.
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        *error = std::string("not a readable PNG file: ") + image.message;
        return false;
    }
    // The sides come from the PNG header, so a picture too large is refused before any pixel
    // buffer is allocated.
    if (image.width > uint32_t(kMaxPictureSide) || image.height > uint32_t(kMaxPictureSide)) {
        *error = "the picture is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                 " pixels; at most " + std::to_string(kMaxPictureSide) + " on each side";
        // The begin call has allocated reader state; this early return frees it.
        png_image_free(&image);
        return false;
    }
    // A format without alpha makes libpng lay any transparency over the colour passed to the
    // finish call.
    image.format = PNG_FORMAT_BGR;
    int width = int(image.width), height = int(image.height);
    // Same 4-byte padding as a DIB row, so the buffer can follow the header unchanged.
    size_t stride = size_t(RowBytes(width, 24));
    std::vector<uint8_t> header = DibHeader(width, height, 24, 0);
    std::vector<uint8_t> pixels(stride * size_t(height), 0);
    png_color colour;
    colour.red = png_byte(background & 0xFF);
    colour.green = png_byte((background >> 8) & 0xFF);
    colour.blue = png_byte((background >> 16) & 0xFF);
    // A negative row stride asks for the bottom row first, as a DIB stores them.
    if (!png_image_finish_read(&image, &colour, pixels.data(), -png_int_32(stride), nullptr)) {
        *error = std::string("not a readable PNG file: ") + image.message;
        return false;
    }
    *dib = std::move(header);
    dib->insert(dib->end(), pixels.begin(), pixels.end());
    return true;
}

}  // namespace

bool DecodePicture(const std::vector<uint8_t>& bytes, uint32_t background, std::vector<uint8_t>* dib,
                   std::string* error) {
    // The decoder is chosen by signature: "BM" for a BMP, the 8-byte PNG signature for a PNG; any
    // other file fails.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return DecodeBmp(bytes, background, dib, error);
    if (bytes.size() >= sizeof kPngSignature &&
        memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0)
        return DecodePng(bytes, background, dib, error);
    *error = "not a BMP or PNG file";
    return false;
}

bool ReadPictureFile(const std::string& path, uint32_t background, std::vector<uint8_t>* dib,
                     std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes, error)) return false;
    return DecodePicture(bytes, background, dib, error);
}

// Rows arrive top first and are written bottom-up; each 0xRRGGBB value is stored as blue, green,
// red, and padding bytes stay 0 from the resize.
std::vector<uint8_t> Dib24FromPixels(int width, int height, const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> dib = DibHeader(width, height, 24, 0);
    size_t stride = size_t(RowBytes(width, 24));
    size_t start = dib.size();
    dib.resize(start + stride * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = &dib[start + stride * size_t(height - 1 - y)];
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            row[3 * x] = uint8_t(p);
            row[3 * x + 1] = uint8_t(p >> 8);
            row[3 * x + 2] = uint8_t(p >> 16);
        }
    }
    return dib;
}

bool ParseDib(const uint8_t* data, size_t size, DibInfo* info) {
    // CheckDib takes a 32-bit size, so larger buffers are clamped, and it gives the DIB's byte
    // count or 0 when the checks fail.
    uint64_t bytes = CheckDib(data, size > UINT32_MAX ? UINT32_MAX : uint32_t(size));
    if (!bytes) return false;
    StoredBitmapInfoHeader h;
    memcpy(&h, data, sizeof h);
    info->width = h.width;
    // Negated in 64 bits, so the stored height is not negated within int32.
    info->height = int32_t(h.height < 0 ? -int64_t(h.height) : h.height);
    info->bitCount = h.bitCount;
    // Table entries are 4 bytes each.
    info->colours = DibColourTableBytes(h) / 4;
    info->size = size_t(bytes);
    return true;
}

// Nothing here is bounds-checked: `dib` and `info` must come from a successful ParseDib, and x and
// y must lie inside the picture.
uint32_t DibPixel(const uint8_t* dib, const DibInfo& info, int x, int y) {
    StoredBitmapInfoHeader h;
    memcpy(&h, dib, sizeof h);
    const uint8_t* table = dib + sizeof h;
    const uint8_t* pixels = table + 4 * info.colours;
    // A positive stored height means bottom-up rows, so row y from the top is stored at height - 1
    // - y.
    int row = h.height > 0 ? info.height - 1 - y : y;
    const uint8_t* p = pixels + RowBytes(info.width, info.bitCount) * uint64_t(row);
    uint32_t index;
    switch (info.bitCount) {
        case 1:
            // The leftmost pixel is the byte's top bit: x = 10 reads byte 1, shifted right by 5.
            index = (p[x / 8] >> (7 - x % 8)) & 1;
            break;
        case 4:
            // The high nibble holds the even (left) pixel.
            index = (p[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
            break;
        case 8:
            index = p[x];
            break;
        case 16: {
            uint32_t v = Le16(p + 2 * x);
            // Sixteen-bit pixels are read as 5-5-5 here, without the picture's own bit fields.
            return (Channel(v, 0x7C00) << 16) | (Channel(v, 0x03E0) << 8) | Channel(v, 0x001F);
        }
        case 24:
            return (uint32_t(p[3 * x + 2]) << 16) | (uint32_t(p[3 * x + 1]) << 8) | p[3 * x];
        default:
            // 32 bits: the fourth byte of each pixel is ignored.
            return (uint32_t(p[4 * x + 2]) << 16) | (uint32_t(p[4 * x + 1]) << 8) | p[4 * x];
    }
    const uint8_t* entry = table + 4 * index;
    return (uint32_t(entry[2]) << 16) | (uint32_t(entry[1]) << 8) | entry[0];
}
