// The markup of wizard texts: <b> <i> <u> <s> <link=target> <fontsize=n> and five colours.
// Parsing is separate from the rich text control so that it can be checked on its own.
#pragma once

#include <stdint.h>

enum MarkupTag {
    TagBold = 0,
    TagItalic = 1,
    TagUnderline = 2,
    TagStrikeOut = 3,
    TagLink = 4,
    TagFontSize = 5,
    TagBlack = 6,
    TagWhite = 7,
    TagRed = 8,
    TagGreen = 9,
    TagBlue = 10,
    kMarkupTagCount = 11,
};

// Character-format mask bits as the rich text control numbers them (CFM_BOLD .. CFM_SIZE; the
// effect bits of the first five are the same). Named here so that the parser needs no Windows
// header; render_markup.cpp checks them against it.
enum MarkupFormatBits : uint32_t {
    FormatBold = 0x1,
    FormatItalic = 0x2,
    FormatUnderline = 0x4,
    FormatStrikeOut = 0x8,
    FormatLink = 0x20,
    FormatColour = 0x40000000,
    FormatSize = 0x80000000,
};

struct MarkupTagInfo {
    const char* open;
    const char* close;
    uint32_t mask;    // character-format mask bit (also the effect bit for rows 0 to 4)
    uint32_t colour;  // COLORREF for the colour rows
};

extern const MarkupTagInfo kMarkupTags[kMarkupTagCount];

// The largest font size in points: rich text takes at most 32,767 twips (1,638 points).
static const int kMaxFontSize = 1638;

// The plain-text range [start, end) that one tag formats, in characters as a rich text control
// counts them (a double-byte character of the system's code page is one); `size` in points for
// TagFontSize.
struct FormatRun {
    int tag;
    int start;
    int end;
    int size;
};

// A link's start position (in characters) and its target (an offset into ParsedMarkup::targets).
struct LinkEntry {
    int start;
    uint32_t target;
};

// Buffers of a parse; their sizes come from MeasureMarkup.
struct ParsedMarkup {
    char* text;  // the plain text
    int textLength;
    FormatRun* runs;  // closed runs in the order of their close tags, then unclosed by index
    int runCount;
    LinkEntry* links;  // in the order the links were closed
    int linkCount;
    char* targets;  // NUL-terminated link targets
};

struct MarkupCapacity {
    uint32_t textBytes;
    uint32_t runs;
    uint32_t links;
    uint32_t targetBytes;
};

// Upper bounds of what parsing `input` can produce.
MarkupCapacity MeasureMarkup(const char* input);

// Parses `input` into buffers allocated to the sizes of MeasureMarkup. A carriage return before a
// line feed is dropped, so positions count one character per line break, as a rich text control
// stores it.
void ParseMarkup(const char* input, ParsedMarkup* out);
