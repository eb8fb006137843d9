// The Windows code pages other than 1252 and the upper case of letters, as tables generated at
// build time from the host's iconv and C.UTF-8 locale (codepage_tables_maker.cpp), so that the
// builder converts and compares names the same on every system it runs on.
#pragma once

#include <stddef.h>
#include <stdint.h>

// One character: its code point and its bytes in the code page.
struct CodePageEncoding {
    uint32_t codePoint;
    uint8_t length;
    char bytes[5];
};

// One character in the code page: its bytes as a key (a single byte 0x80..0xFF, or a lead
// byte times 256 plus a trail byte) and its UTF-8 text.
struct CodePageDecoding {
    uint16_t key;
    char utf8[9];
};

struct CodePageTable {
    uint32_t codePage;
    const CodePageEncoding* encodings;  // ordered by code point
    size_t encodingCount;
    const CodePageDecoding* decodings;  // ordered by key
    size_t decodingCount;
};

extern const CodePageTable kCodePageTables[];
extern const size_t kCodePageTableCount;

// A letter and its upper case.
struct CaseMapping {
    uint32_t codePoint;
    uint32_t upper;
};

extern const CaseMapping* const kUpperCase;  // ordered by code point; only letters that change
extern const size_t kUpperCaseCount;
