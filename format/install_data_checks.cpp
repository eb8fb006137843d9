/*
 * Checks install-data blocks before the engine reads them: each check takes a block's bytes and
 * size and tests that every offset, count and string it relies on lies inside that block. The
 * helpers in the anonymous namespace test ranges in 64-bit arithmetic, so an offset plus a length
 * cannot wrap. TakeBlockInOrder is fed each block id as blocks are read. It counts language packs
 * and marks which ones have a file table, and CheckLanguageOrder then judges the collected order.
 */
#include "format/install_data_checks.h"

#include <string.h>

namespace {

const uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2;

// The parameters are 64-bit, so offset 0xFFFFFFF0 with length 0x20 sums to 0x100000010 and fails
// instead of wrapping to 0x10.
bool RangeInside(uint32_t size, uint64_t offset, uint64_t length) { return offset + length <= size; }

// Offset equal to size fails even for an empty string, because no byte is left for the NUL.
bool StringInside(const uint8_t* block, uint32_t size, uint32_t offset) {
    return offset < size && memchr(block + offset, 0, size - offset) != nullptr;
}

// A zero count passes with any offset, so an empty control list needs no valid offset.
bool ControlsInside(uint32_t size, uint64_t offset, uint64_t count) {
    return count == 0 || RangeInside(size, offset, count * sizeof(ControlRecord));
}

// A text section is a u16 count and that many strings, all inside the record.
bool SectionInside(const uint8_t* record, uint32_t size, uint32_t offset) {
    // Testing offset >= size first keeps size - offset from underflowing.
    if (offset >= size || size - offset < 2) return false;
    uint16_t count;
    memcpy(&count, record + offset, 2);
    uint32_t at = offset + 2;
    for (unsigned i = 0; i < count; ++i) {
        // After a string ending on the last byte, at equals size, so any further string fails.
        // Example: size 10, offset 4, count 2, strings at 6 and 8: at goes 6, 8, 10.
        const void* end = (at < size) ? memchr(record + at, 0, size - at) : nullptr;
        if (!end) return false;
        at = uint32_t(static_cast<const uint8_t*>(end) - record) + 1;
    }
    return true;
}

// Bytes of the pixel bits: rows padded to 32 bits, or the stated size of a run-length stream.
uint64_t DibPixelBytes(const StoredBitmapInfoHeader& h) {
    if (h.compression != kBiRgb) return h.sizeImage;
    uint64_t rows = h.height < 0 ? uint64_t(-int64_t(h.height)) : uint64_t(h.height);
    // Example: width 3 at 24 bits is 72 bits, padded to 3 words, so 12 bytes a row; height -5
    // (top-down) gives 60 bytes.
    return (uint64_t(h.width) * h.bitCount + 31) / 32 * 4 * rows;
}

}  // namespace

bool CheckLanguagePack(const uint8_t* record, uint32_t size) {
    if (!record || size < sizeof(LanguagePackHeader)) return false;
    const LanguagePackHeader* h = reinterpret_cast<const LanguagePackHeader*>(record);
    // These are the title, language name, default folder and the five folder registry and INI
    // strings. A zero reference means absent and is not checked.
    for (uint32_t fieldOffset : kLanguagePackReferenceOffsets) {
        uint32_t reference;
        memcpy(&reference, record + fieldOffset, 4);
        if (reference && !StringInside(record, size, reference)) return false;
    }
    for (int s = 0; s < kTextSectionCount; ++s)
        if (h->textSections[s] && !SectionInside(record, size, h->textSections[s])) return false;
    // Requiring 0xFF within the 15 bytes lets any walk of the sequence stop inside the array.
    return memchr(h->pageSequence, kPageSequenceEnd, sizeof h->pageSequence) != nullptr;
}

// Slots that are skipped are left as the caller set them. On failure, earlier slots may already be
// written.
bool CheckSetupLayout(const uint8_t* block, uint32_t size, const PageFrameRecord** frames) {
    if (size < sizeof(SetupLayoutHeader)) return false;
    const SetupLayoutHeader* layout = reinterpret_cast<const SetupLayoutHeader*>(block);

    const uint32_t strings[] = {layout->installedKeyPath, layout->requiredPath, layout->downloadBase};
    for (uint32_t offset : strings)
        if (offset && !StringInside(block, size, offset)) return false;
    // The negative test comes before the cast; otherwise -1 would become 0xFFFFFFFF.
    if (layout->buttonBarControlCount < 0 ||
        !ControlsInside(size, layout->buttonBarControls, uint32_t(layout->buttonBarControlCount)))
        return false;

    for (int n = 0; n < kPageFrameSlots; ++n) {
        uint32_t offset = layout->pageFrames[n];
        if (!offset || !HasPageKind(n)) continue;
        if (!RangeInside(size, offset, sizeof(PageFrameRecord))) return false;
        const PageFrameRecord* frame = reinterpret_cast<const PageFrameRecord*>(block + offset);
        // Control offsets count from the frame, so the frame's offset is added in 64 bits.
        if (!ControlsInside(size, uint64_t(offset) + frame->pageControls, frame->pageControlCount) ||
            !ControlsInside(size, uint64_t(offset) + frame->bannerControls, frame->bannerControlCount))
            return false;
        frames[n] = frame;
    }
    return true;
}

uint64_t CheckDib(const uint8_t* dib, uint32_t room) {
    StoredBitmapInfoHeader h;
    if (room < sizeof h) return 0;
    memcpy(&h, dib, sizeof h);
    if (h.size != sizeof h || h.width <= 0 || h.height == 0 || h.planes != 1) return 0;
    if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 &&
        h.bitCount != 32)
        return 0;
    // Example: 4 bits per pixel allows at most 16 colour table entries.
    if (h.bitCount <= 8 && h.clrUsed > (1u << h.bitCount)) return 0;
    // Windows draws rows of the stated width from any other compression too (bit-field masks,
    // for one, come before the bits): only the run-length streams are bounded by their size.
    bool runLength =
        (h.compression == kBiRle8 && h.bitCount == 8) || (h.compression == kBiRle4 && h.bitCount == 4);
    // Non-RGB data is accepted only as RLE8 at 8 bits or RLE4 at 4 bits, bottom-up, with a stated
    // non-zero size.
    if (h.compression != kBiRgb && (!runLength || h.sizeImage == 0 || h.height < 0)) return 0;
    uint64_t bytes = uint64_t(sizeof h) + DibColourTableBytes(h) + DibPixelBytes(h);
    // A result of 0 means failure, since a valid DIB is at least 40 bytes.
    return bytes <= room ? bytes : 0;
}

bool CheckPictureTable(const uint8_t* table, uint32_t size) {
    if (size < 4) return false;
    uint32_t count;
    memcpy(&count, table, 4);
    // Comparing by division keeps 4 * count from overflowing: size 12 allows at most 2 offsets.
    if (count > (size - 4) / 4) return false;
    for (uint32_t i = 1; i <= count; ++i) {
        uint32_t offset;
        memcpy(&offset, table + 4 * i, 4);
        // Testing offset >= size first keeps size - offset from underflowing.
        if (offset && (offset >= size || !CheckDib(table + offset, size - offset))) return false;
    }
    return true;
}

bool CheckFileTable(const uint8_t* table, uint32_t size) {
    if (size < 4) return false;
    uint32_t count;
    memcpy(&count, table, 4);
    uint32_t at = 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (size - at < sizeof(FileEntryHeader)) return false;
        FileEntryHeader h;
        memcpy(&h, table + at, sizeof h);
        // A record may not run past the table, so at never exceeds size and size - at cannot
        // underflow.
        if (h.recordSize > size - at) return false;
        const uint8_t* record = table + at;
        uint32_t offset = FileEntryStringsOffset(h.flags);
        int strings = kFileStringsAlwaysStored + (h.folderKind == FolderFromString9 ? 1 : 0);
        for (int s = 0; s < strings; ++s) {
            // Strings are bounded by the record's own size, not by the table.
            if (offset >= h.recordSize) return false;
            const void* end = memchr(record + offset, 0, h.recordSize - offset);
            if (!end) return false;
            offset = uint32_t(static_cast<const uint8_t*>(end) - record) + 1;
        }
        at += h.recordSize;
    }
    return true;
}

// Returns the byte offset of name `index`, or -1 when that name is empty or has no terminator
// before size. Example: bytes 'A',0,0,0,0,0 give 0 for index 0 and -1 for index 1.
int32_t FindLanguageName(const uint8_t* names, uint32_t size, int index) {
    uint32_t start = 0;
    for (uint32_t at = 0; names && at + 2 <= size; at += 2) {
        if (names[at] | names[at + 1]) continue;
        if (index == 0) return at > start ? int32_t(start) : -1;
        --index;
        start = at + 2;
    }
    return -1;
}

// Per-language blocks need a pack before them. Bit k of fileTables marks pack k (count - 1) as
// having a file table.
int TakeBlockInOrder(LanguageOrder* order, uint16_t id) {
    switch (id) {
        case BlockLanguagePack:
            if (order->count >= kMaxLanguages) return TooManyLanguages;
            order->count++;
            return LanguagesInOrder;
        case BlockFileTable:
        case BlockIniEntryList:
        case BlockRegistryEntryList:
        case BlockFilePatchList:
        case BlockUninstallRecords:
            if (order->count == 0) return BlockBeforeFirstLanguage;
            if (id == BlockFileTable) order->fileTables |= 1u << (order->count - 1);
            return LanguagesInOrder;
        default:
            return LanguagesInOrder;
    }
}

// Stops at the terminator or at count, whichever comes first; -1 means every page has a frame.
int FirstPageWithoutFrame(const uint8_t* pages, int count, uint32_t frames) {
    for (int p = 0; p < count && pages[p] != kPageSequenceEnd; ++p)
        if (!PageHasFrame(pages[p], frames)) return p;
    return -1;
}

// On LanguageWithoutFileTable, *language holds the first pack without a file table. It is left
// unset when there are no packs.
int CheckLanguageOrder(const LanguageOrder& order, uint32_t presetLanguage, int* language) {
    if (order.count == 0) return NoLanguage;
    for (*language = 0; *language < order.count; ++*language)
        if (!(order.fileTables & 1u << *language)) return LanguageWithoutFileTable;
    return presetLanguage < uint32_t(order.count) ? LanguagesInOrder : PresetLanguageMissing;
}
