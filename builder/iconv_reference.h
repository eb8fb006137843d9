// The host's iconv as the reference of the builder's code page tables: the table maker writes
// them from it and a host test holds them against it. Host-only (Windows has no iconv).
#pragma once
#include <errno.h>
#include <iconv.h>
#include <stdint.h>

#include <string>

// All of `in` converted by `cd`, reset before and flushed after, as the builder converts one
// character; false when a character cannot be converted or is cut short.
inline bool IconvConvert(iconv_t cd, const std::string& in, std::string* out) {
    out->clear();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* source = const_cast<char*>(in.data());
    size_t left = in.size();
    char buffer[64];
    while (left > 0) {
        char* target = buffer;
        size_t room = sizeof buffer;
        size_t done = iconv(cd, &source, &left, &target, &room);
        out->append(buffer, size_t(target - buffer));
        if (done == size_t(-1) && errno != E2BIG) return false;
    }
    char* target = buffer;
    size_t room = sizeof buffer;
    iconv(cd, nullptr, nullptr, &target, &room);
    out->append(buffer, size_t(target - buffer));
    return true;
}

// The UTF-8 of a code point of U+0080 or above.
inline std::string Utf8Of(uint32_t cp) {
    std::string out;
    if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
    }
    return out + char(0x80 | (cp & 0x3F));
}
