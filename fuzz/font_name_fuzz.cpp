// TrueType fonts: the table directory is read from the font's head, and the "name" table from the
// file the way the registration of a font reads it (cut to the file and to what a table can
// address); the full name must stay inside its buffer and be terminated.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "engine/font_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    uint32_t fileSize = uint32_t(size);
    uint32_t headSize = fileSize < kFontHeadSize ? fileSize : kFontHeadSize;
    std::vector<uint8_t> head(data, data + headSize);  // exactly the bytes read
    uint32_t offset, length;
    if (!FindFontNameTable(head.data(), headSize, &offset, &length) || offset >= fileSize) return 0;
    if (length > fileSize - offset) length = fileSize - offset;
    if (length > kFontNameTableLimit) length = kFontNameTableLimit;
    std::vector<uint8_t> table(data + offset, data + offset + length);
    char name[kFontNameSize];
    memset(name, 'x', sizeof name);
    FullNameFromNameTable(table.data(), length, name);
    if (!memchr(name, 0, sizeof name)) abort();
    return 0;
}
