// The checks that decide whether install data is acceptable: a LanguagePack, the SetupLayout with its page
// frames and control runs, the PictureTable with its DIBs and a language's FileTable. Pure code without
// Windows, containers or exceptions: the engine's loader, the builder's inspect and the fuzz
// targets call the very same functions, so that what one accepts the others accept. A check reads
// only the `size` bytes it is given; the caller keeps the one guard NUL after them that every
// loaded block carries.
#pragma once

#include <stdint.h>

#include "format/install_data.h"

// Checks a LanguagePack record: every reference a string inside the record, every text section
// a u16 count and that many strings inside it, and a page sequence with its end mark. False
// refuses the install data.
bool CheckLanguagePack(const uint8_t* record, uint32_t size);

// True for the page types that have a page kind; the other pageFrames slots are never read.
inline bool HasPageKind(int pageType) { return pageType <= PageFinish || pageType == PageLanguage; }

// Checks every string offset, the button bar's controls and the page frame of every page kind
// with its page and banner controls. `frames` (kPageFrameSlots, zeroed by the caller) receives
// each frame by PageType. False refuses the install data.
bool CheckSetupLayout(const uint8_t* layout, uint32_t size, const PageFrameRecord** frames);

// a - b for sizes and coordinates of the install data: hostile values wrap instead of overflowing.
inline int32_t WrappingDifference(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// A control's place in its parent window. `right` kFillPageRight makes it fill the page: width
// W - 16 and height H - B - 10 of the layout, from (left, top). Hostile coordinates wrap instead
// of overflowing.
struct ControlBox {
    int32_t x, y, width, height;
};
inline ControlBox LayoutControlBox(const SetupLayoutHeader& layout, const ControlRecord& record) {
    if (record.right == kFillPageRight)
        return ControlBox{record.left, record.top, int32_t(uint32_t(layout.width) - 16),
                          int32_t(uint32_t(layout.height) - uint32_t(layout.buttonBarHeight) - 10)};
    return ControlBox{record.left, record.top, int32_t(uint32_t(record.right) - uint32_t(record.left)),
                      int32_t(uint32_t(record.bottom) - uint32_t(record.top))};
}

// Bytes of a packed DIB's colour table, and of its header and colour table (where its pixel bits
// start), for a header that CheckDib accepted.
inline uint32_t DibColourTableBytes(const StoredBitmapInfoHeader& h) {
    return h.bitCount > 8 ? 0 : (h.clrUsed ? h.clrUsed : 1u << h.bitCount) * 4;
}
inline uint32_t DibBitsOffset(const StoredBitmapInfoHeader& h) {
    return sizeof(StoredBitmapInfoHeader) + DibColourTableBytes(h);
}

// Checks a packed DIB at `dib` that has `room` bytes: header size 40, positive width, a height,
// one plane, a known bit count and compression, and its colour table and pixel bits inside
// `room`. Returns the DIB's bytes, 0 when it is refused.
uint64_t CheckDib(const uint8_t* dib, uint32_t room);

// Checks a PictureTable: its slot count and every picture a DIB that CheckDib accepts, inside
// the table. False refuses the install data.
bool CheckPictureTable(const uint8_t* table, uint32_t size);

// Checks a FileTable: every counted record inside the table, with its fixed fields, its optional
// blocks and its strings (9, or 10 for FolderFromString9) inside the record. False refuses the
// install data.
bool CheckFileTable(const uint8_t* table, uint32_t size);

// Block 5191: the byte offset in `names` of language `index`'s name (UTF-16LE, ended by a 0
// character inside the block), or -1 when the block has no such name, the name is empty or the
// block ends inside it. The caller then shows the pack's LanguageName.
int32_t FindLanguageName(const uint8_t* names, uint32_t size, int index);

// The rules of the blocks that belong to a language: every FileTable, list and uninstall
// records block follows the LanguagePack of its language, there are at most kMaxLanguages packs,
// every language has its FileTable, and the StartPreset's language is one of them.
enum LanguageOrderFault {
    LanguagesInOrder,
    BlockBeforeFirstLanguage,
    TooManyLanguages,
    NoLanguage,
    LanguageWithoutFileTable,
    PresetLanguageMissing,
};
struct LanguageOrder {
    int count;            // LanguagePacks so far; the blocks that follow belong to language count - 1
    uint32_t fileTables;  // bit k: language k has its FileTable
};

// Takes the next block that is not empty, by id, into `order` (zeroed before the first).
// Returns LanguagesInOrder or the fault that refuses the install data.
int TakeBlockInOrder(LanguageOrder* order, uint16_t id);

// Once every block is read: LanguagesInOrder, or the fault that refuses the install data, with
// the language that lacks its FileTable in `language`.
int CheckLanguageOrder(const LanguageOrder& order, uint32_t presetLanguage, int* language);

// The setup shows only pages that have a frame in the layout. `frames` has bit n set when page
// type n has one. The first page of `pages` (at most `count`, up to the sequence's terminator)
// that has none, or -1 when every page has one.
int FirstPageWithoutFrame(const uint8_t* pages, int count, uint32_t frames);
inline bool PageHasFrame(uint32_t page, uint32_t frames) {
    return page < kPageFrameSlots && (frames >> page & 1);
}
