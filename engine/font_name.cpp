/*
 * Reads a TrueType font's full name in two steps: FindFontNameTable finds the "name" table's
 * offset and length among the table records at the file's head, and the caller then hands that
 * table's bytes to FullNameFromNameTable.
 */
#include "engine/font_name.h"

namespace {

// All numbers of a font are big-endian.
uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t U32(const uint8_t* p) { return U16(p) << 16 | U16(p + 2); }

}  // namespace

bool FindFontNameTable(const uint8_t* head, uint32_t size, uint32_t* offset, uint32_t* length) {
    if (size < 12) return false;
    uint32_t count = U16(head + 4);
    // Capped at 40 records, so a head of kFontHeadSize bytes always covers every record read.
    if (count > 40) count = 40;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = head + 12 + 16 * i;
        // Record i ends at byte 12 + 16 * (i + 1); for i = 0 that needs 28 bytes.
        if (12 + 16 * (i + 1) > size) return false;
        if (record[0] == 'n' && record[1] == 'a' && record[2] == 'm' && record[3] == 'e') {
            *offset = U32(record + 8);
            *length = U32(record + 12);
            return true;
        }
    }
    return false;
}

void FullNameFromNameTable(const uint8_t* table, uint32_t size, char* name) {
    name[0] = 0;
    if (size < 6) return;
    uint32_t count = U16(table + 2);
    uint32_t strings = U16(table + 4);
    for (uint32_t i = 0; i < count; ++i) {
        // Records running past the table, or a full name outside it: the font is damaged.
        const uint8_t* record = table + 6 + 12 * i;
        if (6 + 12 * (i + 1) > size) {
            name[0] = 0;
            return;
        }
        if (U16(record) != 1 || U16(record + 6) != 4) continue;
        uint32_t length = U16(record + 8);
        uint32_t start = strings + U16(record + 10);
        // Length is compared with size - start rather than start + length being compared with
        // size, so no sum can wrap around.
        if (start > size || length > size - start) {
            name[0] = 0;
            return;
        }
        // Longer names keep their first 519 bytes, leaving room for the NUL.
        if (length > kFontNameSize - 1) length = kFontNameSize - 1;
        for (uint32_t j = 0; j < length; ++j) name[j] = char(table[start + j]);
        name[length] = 0;
    }
}
