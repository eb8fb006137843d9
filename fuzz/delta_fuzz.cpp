// Delta data against a small base: the two sections must be parsed and every command run without
// a read outside the sections or the base, and without writing past the output limit.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "format/delta_codec.h"

namespace {

struct Memory {
    const std::vector<uint8_t>* base;
    uint32_t written, limit;
};

bool ReadBase(void* context, uint32_t position, uint8_t* out, uint32_t count) {
    Memory* m = static_cast<Memory*>(context);
    if (position + uint64_t(count) > m->base->size()) abort();  // the decoder checks copies first
    memcpy(out, m->base->data() + position, count);
    return true;
}

bool Write(void* context, const uint8_t*, uint32_t count) {
    Memory* m = static_cast<Memory*>(context);
    m->written += count;
    if (m->written > m->limit) abort();
    return true;
}

}  // namespace

// Input: one byte of base length (x 16), one byte of output limit (x 64), then the delta data
// (a command section and a literal section; compressed sections are taken as their stored bytes).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::vector<uint8_t> base(data[0] * 16u);
    for (size_t i = 0; i < base.size(); ++i) base[i] = uint8_t(i * 13);
    Memory m = {&base, 0, data[1] * 64u};
    const uint8_t* delta = data + 2;
    size_t left = size - 2;
    std::vector<uint8_t> sections[2];
    for (std::vector<uint8_t>& section : sections) {
        DeltaSectionHeader h;
        if (!ParseDeltaSection(delta, left, &h)) return 0;
        section.assign(delta + h.header, delta + h.header + h.stored);  // exactly its bytes
        delta += h.header + h.stored;
        left -= h.header + h.stored;
    }
    uint8_t copy[100];
    DeltaIo io = {&m, ReadBase, Write, copy, sizeof copy};
    ApplyDeltaCommands(sections[0].data(), uint32_t(sections[0].size()), sections[1].data(),
                       uint32_t(sections[1].size()), uint32_t(base.size()), m.limit, &io);
    return 0;
}
