// Growing little-endian byte buffer for building records and blocks.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

// Raw copies the host representation of integers and records, so U16, U32 and Put write
// little-endian bytes only because the host is little-endian; on any other host this stops
// compilation.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records are written by copying host integers");

struct ByteWriter {
    std::vector<uint8_t> bytes;

    uint32_t Size() const { return uint32_t(bytes.size()); }
    void Raw(const void* data, size_t length) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + length);
    }
    void U8(uint8_t value) { bytes.push_back(value); }
    void U16(uint16_t value) { Raw(&value, 2); }
    void U32(uint32_t value) { Raw(&value, 4); }
    void Zeros(size_t count) { bytes.insert(bytes.end(), count, 0); }
    // A NUL-terminated string.
    void String(const std::string& text) { Raw(text.c_str(), text.size() + 1); }
    // Any packed record of format/install_data.h.
    template <typename Record>
    void Put(const Record& record) {
        Raw(&record, sizeof record);
    }
    // Overwrites four bytes written earlier, such as a count or offset first written as U32(0) and
    // known only later; at + 4 must not exceed Size().
    void PatchU32(uint32_t at, uint32_t value) { memcpy(bytes.data() + at, &value, 4); }
};
