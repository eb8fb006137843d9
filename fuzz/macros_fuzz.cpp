// Macro expansion: whatever the text and whatever the values the system gives (long, without
// their NUL, refused), the expansion never writes past its buffer, and a small buffer holds the
// start of what a large one holds.
#include <stdlib.h>
#include <string.h>

#include "fuzz/fuzz_input.h"
#include "model/macro_text.h"

namespace {

// The values the lookup gives: byte n of the input's head sets macro n's value length (0xFF:
// refused; above kMacroValueSize: the whole buffer without a NUL).
uint8_t valueLengths[MacroDate + 1];

bool FuzzLookup(int name, char* value) {
    if (name < 0 || name > MacroDate) abort();
    uint32_t length = valueLengths[name] * 2u;
    if (length == 0xFF * 2u) return false;
    if (length > uint32_t(kMacroValueSize)) length = kMacroValueSize;
    for (uint32_t i = 0; i < length; ++i) value[i] = i % 7 == 6 ? '\\' : char('a' + name);
    if (length < uint32_t(kMacroValueSize)) value[length] = 0;
    return true;
}

char whole[kMacroScratchSize];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t head = sizeof valueLengths + 2;
    if (size < head) return 0;
    memcpy(valueLengths, data, sizeof valueLengths);
    uint32_t outSize = data[sizeof valueLengths] | uint32_t(data[sizeof valueLengths + 1] & 0x03) << 8;
    std::vector<char> text = AsText(data + head, size - head);

    uint32_t length = ExpandMacroText(whole, sizeof whole, text.data(), FuzzLookup);
    if (length >= kMacroScratchSize || strlen(whole) != length) abort();
    if (ExpandMacroText(nullptr, 0, text.data(), FuzzLookup) != length) abort();
    // Exactly outSize bytes, so that an overrun is reported.
    char* out = static_cast<char*>(malloc(outSize ? outSize : 1));
    if (ExpandMacroText(out, outSize, text.data(), FuzzLookup) != length) abort();
    if (outSize) {
        uint32_t kept = length < outSize ? length : outSize - 1;
        if (strlen(out) != kept || memcmp(out, whole, kept) != 0) abort();
    }
    free(out);
    return 0;
}
