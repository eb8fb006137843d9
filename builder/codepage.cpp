#include "builder/codepage.h"

#include <stdint.h>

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
    } else {
        out->push_back(char(0xE0 | (cp >> 12)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

bool Utf8ToAnsi(std::string_view utf8, std::string* ansi, std::string* bad) {
    ansi->clear();
    size_t i = 0;
    while (i < utf8.size()) {
        uint8_t lead = uint8_t(utf8[i]);
        int extra = lead < 0x80         ? 0
                    : (lead >> 5) == 6  ? 1
                    : (lead >> 4) == 14 ? 2
                    : (lead >> 3) == 30 ? 3
                                        : -1;
        if (extra < 0 || utf8.size() - i <= size_t(extra)) {
            if (bad) *bad = "invalid UTF-8";
            return false;
        }
        uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            uint8_t next = uint8_t(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                if (bad) *bad = "invalid UTF-8";
                return false;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        char byte;
        if (!CodePointToAnsi(cp, &byte)) {
            if (bad) *bad = std::string(utf8.substr(i, extra + 1));
            return false;
        }
        ansi->push_back(byte);
        i += extra + 1;
    }
    return true;
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    for (char c : ansi) {
        uint8_t byte = uint8_t(c);
        AppendUtf8(&out, byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte);
    }
    return out;
}
