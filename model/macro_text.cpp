/*
 * Expands #Name# tokens by scanning for pairs of '#', matching the enclosed name against a
 * NUL-separated name list and asking the caller's lookup for each value. Output counts every
 * character the expansion would produce, up to the scratch bound, but stores only what fits in the
 * caller's buffer, so the returned length can exceed what was written.
 */
#include "model/macro_text.h"

#include "format/code_page.h"

namespace {

// The names of MacroName in order, each ended by a NUL.
const char kMacroNames[] =
    "Windows\0System\0TempDir\0Program Files\0CommonFiles\0MyDocuments\0AppData\0LocalAppData\0"
    "AllUsersAppData\0UserDir\0AllUsersDir\0InstallDir\0SourceDir\0Date\0";
// MacroDate is the last enumerator, so this is the number of names in kMacroNames.
const int kMacroCount = MacroDate + 1;

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c; }

// The MacroName of the `length` characters at `name`, -1 for none.
int FindMacro(const char* name, uint32_t length) {
    const char* candidate = kMacroNames;
    for (int index = 0; index < kMacroCount; ++index) {
        uint32_t i = 0;
        while (i < length && candidate[i] && AsciiUpper(candidate[i]) == AsciiUpper(name[i])) ++i;
        // A match needs the whole token consumed and the candidate at its NUL, so "Temp" does not
        // match "TempDir"; otherwise the next loop skips past this name's NUL to the next one.
        if (i == length && !candidate[i]) return index;
        while (*candidate++) {
        }
    }
    return -1;
}

struct Output {
    char* out;
    uint32_t size, used;
    void Append(const char* from, uint32_t count) {
        // `used` keeps counting up to kMacroScratchSize - 1 however small `size` is; bytes are
        // stored only while one place is left for the NUL.
        for (uint32_t i = 0; i < count && used < kMacroScratchSize - 1; ++i, ++used)
            if (used + 1 < size) out[used] = from[i];
    }
};

}  // namespace

uint32_t ExpandMacroText(char* out, uint32_t outSize, const char* text, MacroLookup lookup) {
    Output output = {out, outSize, 0};
    const char* p = text;
    for (;;) {
        const char* open = p;
        while (*open && *open != '#') ++open;
        output.Append(p, uint32_t(open - p));
        if (!*open) break;
        const char* close = open + 1;
        while (*close && *close != '#') ++close;
        if (!*close) {
            output.Append(open, uint32_t(close - open));  // a lone '#' and what follows stay
            break;
        }
        // The length covers both '#' characters; the name is the length - 2 between them, so
        // "#Date#" gives 6 and 4.
        uint32_t length = uint32_t(close - open) + 1;
        int name = FindMacro(open + 1, length - 2);
        if (name >= 0) {  // a token of no known name vanishes
            char value[kMacroValueSize];
            value[0] = 0;
            if (lookup(name, value)) {
                value[kMacroValueSize - 1] = 0;
                uint32_t n = 0, last = 0;
                // Stepping by whole characters leaves `last` at the start of the final character,
                // so a trailing byte of a double-byte character is never taken for a backslash.
                // With n > 3, "C:\" stays whole while "C:\Windows\" loses its final backslash.
                for (; value[n]; n += CharBytes(value + n)) last = n;
                if (n > 3 && value[last] == '\\') --n;  // a drive root keeps its backslash
                output.Append(value, n);
            } else {
                output.Append(open, length);
            }
        }
        p = close + 1;
    }
    // The NUL goes after what was stored, or into the buffer's last place when the expansion was
    // longer.
    if (outSize) out[output.used < outSize ? output.used : outSize - 1] = 0;
    return output.used;
}
