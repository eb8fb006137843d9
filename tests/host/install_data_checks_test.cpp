// The checks of install data that the loader, inspect --verify and the fuzz targets share: the
// pictures Windows would draw past their table and the control boxes of hostile coordinates.
#include "format/install_data_checks.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

#include <vector>

namespace {

// A PictureTable of one packed DIB with `pixelBytes` bytes after its header and colour table.
std::vector<uint8_t> OnePictureTable(const StoredBitmapInfoHeader& h, uint32_t pixelBytes) {
    std::vector<uint8_t> table(8, 0);
    table[0] = 1;
    table[4] = 8;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&h);
    table.insert(table.end(), bytes, bytes + sizeof h);
    table.resize(table.size() + DibColourTableBytes(h) + pixelBytes, 0x55);
    return table;
}

StoredBitmapInfoHeader Header(int32_t width, int32_t height, uint16_t bits, uint32_t compression = 0,
                              uint32_t sizeImage = 0) {
    StoredBitmapInfoHeader h = {};
    h.size = sizeof h;
    h.width = width;
    h.height = height;
    h.planes = 1;
    h.bitCount = bits;
    h.compression = compression;
    h.sizeImage = sizeImage;
    return h;
}

TEST(CheckPictureTable, PixelBitsMustBeThereAsWindowsReadsThem) {
    struct Case {
        const char* what;
        StoredBitmapInfoHeader header;
        uint32_t pixelBytes;
        bool accepted;
    } cases[] = {
        {"24-bit rows padded to 4 bytes", Header(3, 2, 24), 24, true},
        {"one byte short", Header(3, 2, 24), 23, false},
        {"top-down rows", Header(3, -2, 24), 24, true},
        {"1-bit rows", Header(33, 1, 1), 8, true},
        // Bit-field masks come before the bits and Windows reads whole rows: a small stated size
        // let 64 KB be drawn from a 16-byte picture.
        {"bit fields with a small stated size", Header(128, 128, 32, 3, 16), 16, false},
        {"unknown compression", Header(4, 4, 8, 9, 16), 16, false},
        {"8-bit run-length stream", Header(64, 64, 8, 1, 10), 10, true},
        {"run-length stream past the table", Header(64, 64, 8, 1, 11), 10, false},
        {"run-length stream without a size", Header(64, 64, 8, 1, 0), 4096, false},
        {"4-bit run-length stream", Header(64, 64, 4, 2, 10), 10, true},
        {"run-length stream of the other depth", Header(64, 64, 4, 1, 10), 10, false},
        {"top-down run-length stream", Header(64, -64, 8, 1, 10), 10, false},
        {"24-bit run-length stream", Header(64, 64, 24, 1, 10), 10, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> table = OnePictureTable(c.header, c.pixelBytes);
        EXPECT_EQ(CheckPictureTable(table.data(), uint32_t(table.size())), c.accepted) << c.what;
    }
}

TEST(CheckPictureTable, ColourTableOfItsStatedCount) {
    StoredBitmapInfoHeader h = Header(4, 1, 8);
    h.clrUsed = 2;
    std::vector<uint8_t> table = OnePictureTable(h, 4);
    EXPECT_EQ(DibBitsOffset(h), 40u + 8u);
    EXPECT_TRUE(CheckPictureTable(table.data(), uint32_t(table.size())));
    h.clrUsed = 257;  // more entries than 8 bits can index
    table = OnePictureTable(h, 4);
    EXPECT_FALSE(CheckPictureTable(table.data(), uint32_t(table.size())));
}

TEST(LayoutControlBox, HostileCoordinatesWrapInsteadOfOverflowing) {
    SetupLayoutHeader layout = {};
    layout.width = 500;
    layout.height = 360;
    layout.buttonBarHeight = 40;
    ControlRecord record = {};
    record.left = 10;
    record.top = 20;
    record.right = 110;
    record.bottom = 45;
    ControlBox box = LayoutControlBox(layout, record);
    EXPECT_EQ(box.x, 10);
    EXPECT_EQ(box.y, 20);
    EXPECT_EQ(box.width, 100);
    EXPECT_EQ(box.height, 25);

    record.right = kFillPageRight;
    box = LayoutControlBox(layout, record);
    EXPECT_EQ(box.width, 484);
    EXPECT_EQ(box.height, 310);

    // Differences that overflowed a 32-bit int when the wizard computed them.
    record.left = -2;
    record.right = INT_MAX;
    record.top = INT_MAX;
    record.bottom = INT_MIN;
    box = LayoutControlBox(layout, record);
    EXPECT_EQ(box.width, INT_MIN + 1);
    EXPECT_EQ(box.height, 1);
    layout.width = INT_MIN;
    layout.buttonBarHeight = INT_MIN;
    record.right = kFillPageRight;
    box = LayoutControlBox(layout, record);
    EXPECT_EQ(box.width, INT_MAX - 15);
    EXPECT_EQ(box.height, 360 - 10 + INT_MIN);
}

TEST(LanguageOrder, BlocksOfALanguageFollowItsPack) {
    const uint16_t P = BlockLanguagePack, F = BlockFileTable, R = BlockRegistryEntryList,
                   L = BlockSetupLayout;
    struct Case {
        const char* what;
        std::vector<uint16_t> ids;
        uint32_t presetLanguage;
        int fault;  // of the first refused block, or of the whole when every block is taken
        int language;
    } cases[] = {
        {"two languages", {L, P, F, R, P, F}, 1, LanguagesInOrder, 0},
        {"a list before the first pack", {R, P, F}, 0, BlockBeforeFirstLanguage, 0},
        {"no pack", {L}, 0, NoLanguage, 0},
        {"the first language without its table", {P, P, F}, 0, LanguageWithoutFileTable, 0},
        {"the second language without its table", {P, F, P, R}, 0, LanguageWithoutFileTable, 1},
        {"preset to the language after the last", {P, F, P, F}, 2, PresetLanguageMissing, 0},
    };
    for (const Case& c : cases) {
        LanguageOrder order = {};
        int fault = LanguagesInOrder;
        for (uint16_t id : c.ids)
            if ((fault = TakeBlockInOrder(&order, id)) != LanguagesInOrder) break;
        int language = 0;
        if (fault == LanguagesInOrder) fault = CheckLanguageOrder(order, c.presetLanguage, &language);
        EXPECT_EQ(fault, c.fault) << c.what;
        if (fault == LanguageWithoutFileTable) {
            EXPECT_EQ(language, c.language) << c.what;
        }
    }
    // 16 packs fit, the 17th does not.
    LanguageOrder order = {};
    for (int k = 0; k < kMaxLanguages; ++k) {
        ASSERT_EQ(TakeBlockInOrder(&order, P), LanguagesInOrder);
        ASSERT_EQ(TakeBlockInOrder(&order, F), LanguagesInOrder);
    }
    int language = 0;
    EXPECT_EQ(CheckLanguageOrder(order, kMaxLanguages - 1, &language), LanguagesInOrder);
    EXPECT_EQ(TakeBlockInOrder(&order, P), TooManyLanguages);
}

}  // namespace

// The engine and inspect refuse a page sequence that names a page the layout has no frame for;
// the sequence ends at its terminator or at its size, and page types past the frame slots have none.
TEST(PageFrames, FirstPageWithoutAFrame) {
    const uint32_t frames = 1u << 0 | 1u << 3 | 1u << 13;
    struct Case {
        std::vector<uint8_t> pages;
        int missing;
    };
    const Case cases[] = {
        {{0, 3, 13, kPageSequenceEnd}, -1}, {{0, 3, 13}, -1},
        {{kPageSequenceEnd, 5}, -1},        {{0, 5, 3, kPageSequenceEnd}, 1},
        {{3, 14, kPageSequenceEnd}, 1},     {{200}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstPageWithoutFrame(c.pages.data(), int(c.pages.size()), frames), c.missing);
    EXPECT_TRUE(PageHasFrame(13, frames));
    EXPECT_FALSE(PageHasFrame(31, 0xFFFFFFFFu)) << "no page type past the frame slots has a frame";
}

TEST(LanguageNames, EachNameIsFoundByItsPlaceAndOnlyWhenItEnds) {
    // "Ab", "", "Ж" in UTF-16LE, each ended by a 0 character; then a name without its end.
    const std::vector<uint8_t> names = {'A', 0, 'b', 0, 0, 0, 0, 0, 0x16, 0x04, 0, 0, 'x', 0};
    const uint32_t all = uint32_t(names.size());
    struct Case {
        const char* what;
        uint32_t size;
        int index;
        int32_t offset;
    } cases[] = {
        {"the first name", all, 0, 0},
        {"an empty name keeps the pack's", all, 1, -1},
        {"a name after an empty one", all, 2, 8},
        {"a name cut off by the block's end", all, 3, -1},
        {"no such language", all, 7, -1},
        {"the block ends inside the 0 of the first name", 5, 0, -1},
        {"an odd size: the last byte is no character", 13, 2, 8},
        {"an empty block", 0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindLanguageName(names.data(), c.size, c.index), c.offset) << c.what;
    EXPECT_EQ(FindLanguageName(nullptr, 0, 0), -1) << "no block";
    // A 0 byte inside a character (U+0400 is 00 04) does not end the name.
    const std::vector<uint8_t> cyrillic = {0x00, 0x04, 0, 0, 'z', 0, 0, 0};
    EXPECT_EQ(FindLanguageName(cyrillic.data(), uint32_t(cyrillic.size()), 0), 0);
    EXPECT_EQ(FindLanguageName(cyrillic.data(), uint32_t(cyrillic.size()), 1), 4);
}
