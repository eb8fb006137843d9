// Input helpers shared by the fuzz targets.
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

// The fuzzer's bytes as the loader holds a block: a buffer of exactly `size` bytes followed by the
// one zero byte that every loaded block carries. Anything read past that is caught by the address
// sanitizer.
inline std::vector<uint8_t> AsLoadedBlock(const uint8_t* data, size_t size) {
    std::vector<uint8_t> block(size + 1, 0);
    if (size) memcpy(block.data(), data, size);
    return block;
}

// The fuzzer's bytes as a NUL-terminated text (cut at the first NUL).
inline std::vector<char> AsText(const uint8_t* data, size_t size) {
    std::vector<char> text(size + 1, 0);
    if (size) memcpy(text.data(), data, size);
    return text;
}
