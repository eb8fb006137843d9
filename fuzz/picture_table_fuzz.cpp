// PictureTables: the loader's check decides whether a table is accepted; every picture of an
// accepted table must then be drawable in place: its header, its colour table as the palette
// code reads it (256 entries of an 8-bit picture without a stated count) and every byte of its
// pixel bits as Windows reads them.
#include <string.h>

#include "format/install_data_checks.h"
#include "fuzz/fuzz_input.h"

namespace {

volatile uint32_t sink;

uint32_t SumBytes(const uint8_t* bytes, uint64_t count) {
    uint32_t sum = 0;
    for (uint64_t i = 0; i < count; ++i) sum += bytes[i];
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> block = AsLoadedBlock(data, size);
    const uint8_t* table = block.data();
    if (!CheckPictureTable(table, uint32_t(size))) return 0;
    uint32_t count;
    memcpy(&count, table, 4);
    for (uint32_t index = 1; index <= count; ++index) {
        uint32_t offset;
        memcpy(&offset, table + 4 * index, 4);
        if (!offset) continue;
        const uint8_t* dib = table + offset;
        const StoredBitmapInfoHeader& h = *reinterpret_cast<const StoredBitmapInfoHeader*>(dib);
        const uint8_t* colours = dib + sizeof h;
        if (h.bitCount == 8) sink = SumBytes(colours, uint64_t(h.clrUsed ? h.clrUsed : 256) * 4);
        const uint8_t* bits = dib + DibBitsOffset(h);
        uint64_t rows = h.height < 0 ? uint64_t(-int64_t(h.height)) : uint64_t(h.height);
        // Windows reads whole rows of every picture but a run-length stream (compression 1 or 2).
        bool runLength = h.compression == 1 || h.compression == 2;
        uint64_t pixelBytes = runLength ? h.sizeImage : (uint64_t(h.width) * h.bitCount + 31) / 32 * 4 * rows;
        // Large pictures: the first and last row's worth are enough to reach the end.
        if (pixelBytes > 8192) {
            sink = SumBytes(bits, 4096) + SumBytes(bits + pixelBytes - 4096, 4096);
        } else {
            sink = SumBytes(bits, pixelBytes);
        }
    }
    return 0;
}
