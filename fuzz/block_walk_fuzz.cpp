// The walk over the records after the magic, as the engine's loader and the builder's reader both
// take it: over any bytes it must move forward with every record, stay inside the file, and end.
#include <string.h>

#include <vector>

#include "format/block_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);  // exactly `size` bytes: reads past them are caught
    BlockWalk walk = StartBlockWalk(0, bytes.size());
    for (size_t records = 0;; ++records) {
        if (records > bytes.size()) __builtin_trap();  // every record takes at least a header
        if (!HeaderFits(walk)) break;
        DataBlockHeader header;
        memcpy(&header, bytes.data() + walk.position, sizeof header);
        uint64_t before = walk.position;
        BlockAt at;
        int step = NextBlock(&walk, header, &at);
        if (at.headerOffset != before) __builtin_trap();
        if (step == StepEnded) break;
        if (walk.position <= before || walk.position > bytes.size()) __builtin_trap();
        if (step == StepBlock) {
            if (at.payloadOffset + header.length != walk.position || header.length == 0) __builtin_trap();
            if (at.slot >= kMaxLanguages) __builtin_trap();
            volatile uint8_t sink = 0;  // the whole payload lies in the file
            for (uint64_t i = at.payloadOffset; i < walk.position; ++i) sink = sink + bytes[i];
        }
        if (step == StepArea) break;
    }
    return 0;
}
