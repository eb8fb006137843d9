#include "builder/codepage.h"

#include <algorithm>

#include "builder/codepage_tables.h"

namespace {

// Code points of the bytes 0x80..0x9F; the rest of the code page equals Latin-1. The five
// unassigned bytes keep their C1 value so that every byte maps somewhere.
const uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool CodePointToAnsi(uint32_t cp, char* out) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        *out = char(cp);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == cp) {
            *out = char(0x80 + i);
            return true;
        }
    }
    return false;
}

void AppendUtf8(std::string* out, uint32_t cp) {
    if (cp < 0x80) {
        out->push_back(char(cp));
    } else if (cp < 0x800) {
        out->push_back(char(0xC0 | (cp >> 6)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(char(0xE0 | (cp >> 12)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (cp >> 18)));
        out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    }
}

// The length of the UTF-8 character at `i` and its code point; 0 when it is not valid UTF-8.
size_t NextCodePoint(std::string_view utf8, size_t i, uint32_t* cp) {
    uint8_t lead = uint8_t(utf8[i]);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    if (extra < 0 || utf8.size() - i <= size_t(extra)) return 0;
    uint32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        uint8_t next = uint8_t(utf8[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    *cp = value;
    return size_t(extra) + 1;
}

// The table of a code page other than Windows-1252; null for one the builder does not convert.
const CodePageTable* FindTable(uint32_t codePage) {
    for (size_t i = 0; i < kCodePageTableCount; ++i)
        if (kCodePageTables[i].codePage == codePage) return &kCodePageTables[i];
    return nullptr;
}

// The bytes of the code point `cp` of the UTF-8 `character`; false when the code page lacks it.
// Only the shortest form of a code point outside the surrogates is UTF-8 (what iconv, where the
// tables come from, accepts).
bool EncodeCharacter(const CodePageTable& table, uint32_t cp, std::string_view character, std::string* out) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    std::string shortest;
    AppendUtf8(&shortest, cp);
    if (shortest != character) return false;
    const CodePageEncoding* end = table.encodings + table.encodingCount;
    const CodePageEncoding* found =
        std::lower_bound(table.encodings, end, cp,
                         [](const CodePageEncoding& e, uint32_t value) { return e.codePoint < value; });
    if (found == end || found->codePoint != cp) return false;
    out->append(found->bytes, found->length);
    return true;
}

// The UTF-8 of the character with the key `key` (see CodePageDecoding); null when there is none.
const char* DecodeCharacter(const CodePageTable& table, uint16_t key) {
    const CodePageDecoding* end = table.decodings + table.decodingCount;
    const CodePageDecoding* found = std::lower_bound(
        table.decodings, end, key, [](const CodePageDecoding& d, uint16_t value) { return d.key < value; });
    return found != end && found->key == key ? found->utf8 : nullptr;
}

}  // namespace

bool Utf8ToCodePage(std::string_view utf8, uint32_t codePage, std::string* out, std::string* bad) {
    out->clear();
    const CodePageTable* table = codePage == 1252 || codePage == 0 ? nullptr : FindTable(codePage);
    if (codePage != 1252 && codePage != 0 && !table) {
        if (bad) bad->clear();
        return false;
    }
    // Character by character, so that the one at fault can be named.
    size_t i = 0;
    while (i < utf8.size()) {
        uint32_t cp = 0;
        size_t length = NextCodePoint(utf8, i, &cp);
        if (length == 0) {
            if (bad) *bad = "invalid UTF-8";
            return false;
        }
        std::string_view character = utf8.substr(i, length);
        bool converted;
        if (cp < 0x80) {
            out->push_back(char(cp));
            converted = true;
        } else if (!table) {
            char byte;
            converted = CodePointToAnsi(cp, &byte);
            if (converted) out->push_back(byte);
        } else {
            converted = EncodeCharacter(*table, cp, character, out);
        }
        if (!converted) {
            if (bad) *bad = std::string(character);
            return false;
        }
        i += length;
    }
    return true;
}

namespace {

// Calls `each(bytes of one character, its UTF-8)` along `bytes` of `codePage`.
template <typename Each>
void ForEachCharacter(std::string_view bytes, uint32_t codePage, Each each) {
    const CodePageTable* table = codePage == 1252 || codePage == 0 ? nullptr : FindTable(codePage);
    bool wide = IsDoubleByteCodePage(codePage);
    size_t i = 0;
    while (i < bytes.size()) {
        uint8_t byte = uint8_t(bytes[i]);
        std::string utf8;
        size_t length = 1;
        const char* found = nullptr;
        if (byte < 0x80) {
            utf8.push_back(char(byte));
        } else if (!table) {
            AppendUtf8(&utf8, byte < 0xA0 ? kHighControls[byte - 0x80] : byte);
        } else if ((found = DecodeCharacter(*table, byte)) != nullptr) {
            utf8 = found;
        } else if (wide && i + 1 < bytes.size() &&
                   (found = DecodeCharacter(*table, uint16_t(byte << 8 | uint8_t(bytes[i + 1])))) !=
                       nullptr) {
            utf8 = found;
            length = 2;
        } else {
            utf8 = "\xEF\xBF\xBD";  // U+FFFD
        }
        each(bytes.substr(i, length), utf8);
        i += length;
    }
}

}  // namespace

std::string CodePageToUtf8(std::string_view bytes, uint32_t codePage) {
    std::string out;
    ForEachCharacter(bytes, codePage, [&](std::string_view, const std::string& utf8) { out += utf8; });
    return out;
}

std::string SingleByteMask(std::string_view bytes, uint32_t codePage) {
    if (!IsDoubleByteCodePage(codePage)) return std::string(bytes);
    std::string out;
    ForEachCharacter(bytes, codePage, [&](std::string_view character, const std::string&) {
        out += character.size() == 2 ? std::string("xx") : std::string(character);
    });
    return out;
}

bool IsDoubleByteCodePage(uint32_t codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = 0xFFFD;
        size_t length = NextCodePoint(utf8, i, &cp);
        i += length ? length : 1;
        if (cp >= 0x10000) {
            out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    for (size_t i = 0; i < utf16.size(); ++i) {
        uint32_t cp = utf16[i];
        bool high = cp >= 0xD800 && cp < 0xDC00;
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        else if (cp >= 0xD800 && cp < 0xE000)
            cp = 0xFFFD;  // a lone surrogate
        AppendUtf8(&out, cp);
    }
    return out;
}
