#include "wizard/markup/markup_parser.h"

#include <string.h>

#include "format/code_page.h"

const MarkupTagInfo kMarkupTags[kMarkupTagCount] = {
    {"<b>", "</b>", FormatBold, 0},
    {"<i>", "</i>", FormatItalic, 0},
    {"<u>", "</u>", FormatUnderline, 0},
    {"<s>", "</s>", FormatStrikeOut, 0},
    {"<link=", "</link>", FormatLink, 0},
    {"<fontsize=", "</font>", FormatSize, 0},
    {"<black>", "</black>", FormatColour, 0x000000},
    {"<white>", "</white>", FormatColour, 0xFFFFFF},
    {"<red>", "</red>", FormatColour, 0x0000FF},
    {"<green>", "</green>", FormatColour, 0x00FF00},
    {"<blue>", "</blue>", FormatColour, 0xFF0000},
};

namespace {

const int kNotOpen = -1;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Length of `tag` when the input starts with it (ignoring case), else 0.
int MatchTag(const char* input, const char* tag) {
    int i = 0;
    for (; tag[i]; ++i)
        if (Lower(input[i]) != tag[i]) return 0;
    return i;
}

struct ParseState {
    ParsedMarkup* out;
    int position;  // characters of the plain text so far: a double-byte character is one
    int open[kMarkupTagCount];
    int size;
    uint32_t targetUsed;
    int pendingTarget;  // offset into out->targets, or kNotOpen
};

void AppendText(ParseState* s, const char* from, const char* to) {
    for (const char* p = from; p < to;) {
        if (p[0] == '\r' && p + 1 < to && p[1] == '\n') {
            ++p;
            continue;
        }
        int bytes = CharBytes(p);
        if (bytes > to - p) bytes = 1;  // a first byte whose second would be a tag's "<"
        for (int i = 0; i < bytes; ++i) s->out->text[s->out->textLength++] = *p++;
        s->position++;
    }
}

void CloseRun(ParseState* s, int tag) {
    ParsedMarkup* out = s->out;
    out->runs[out->runCount++] = {tag, s->open[tag], s->position, s->size};
    if (tag == TagLink && s->pendingTarget != kNotOpen) {
        if (out->targets[s->pendingTarget])
            out->links[out->linkCount++] = {s->open[tag], uint32_t(s->pendingTarget)};
        s->pendingTarget = kNotOpen;
    }
    s->open[tag] = kNotOpen;
}

// The parameter of "<link=" and "<fontsize=" runs to the next ">" or the end of the input.
const char* ParameterEnd(const char* p) {
    while (*p && *p != '>') ++p;
    return p;
}

// Handles the tag at `p` (which is a "<"); returns where the input continues.
const char* HandleTag(ParseState* s, const char* p) {
    for (int tag = 0; tag < kMarkupTagCount; ++tag) {
        if (int length = MatchTag(p, kMarkupTags[tag].open)) {
            if (s->open[tag] == kNotOpen) s->open[tag] = s->position;
            p += length;
            if (tag == TagLink || tag == TagFontSize) {
                const char* end = ParameterEnd(p);
                if (tag == TagLink) {
                    s->pendingTarget = int(s->targetUsed);
                    for (const char* c = p; c < end; ++c) s->out->targets[s->targetUsed++] = *c;
                    s->out->targets[s->targetUsed++] = 0;
                } else {
                    // Digits beyond the largest size stay at it: no count of them overflows.
                    s->size = 0;
                    for (const char* c = p; c < end; ++c)
                        if (*c >= '0' && *c <= '9' && (s->size = s->size * 10 + (*c - '0')) > kMaxFontSize)
                            s->size = kMaxFontSize;
                }
                p = *end ? end + 1 : end;
            }
            return p;
        }
        if (int length = MatchTag(p, kMarkupTags[tag].close)) {
            if (s->open[tag] == kNotOpen) break;  // a stray close tag stays in the text
            CloseRun(s, tag);
            return p + length;
        }
    }
    s->out->text[s->out->textLength++] = '<';
    s->position++;
    return p + 1;
}

}  // namespace

MarkupCapacity MeasureMarkup(const char* input) {
    uint32_t length = uint32_t(strlen(input));
    uint32_t tags = 0;
    for (const char* p = input; *p; ++p)
        if (*p == '<') ++tags;
    return {length + 1, tags + kMarkupTagCount, tags + 1, length + tags + 1};
}

void ParseMarkup(const char* input, ParsedMarkup* out) {
    out->textLength = 0;
    out->runCount = 0;
    out->linkCount = 0;
    ParseState s;
    s.out = out;
    for (int& position : s.open) position = kNotOpen;
    s.size = 0;
    s.position = 0;
    s.targetUsed = 0;
    s.pendingTarget = kNotOpen;

    const char* p = input;
    while (*p) {
        const char* tag = strchr(p, '<');
        if (!tag) {
            AppendText(&s, p, p + strlen(p));
            break;
        }
        AppendText(&s, p, tag);
        p = HandleTag(&s, tag);
    }
    // An unclosed tag formats the text to its end; an unclosed link records no target.
    s.pendingTarget = kNotOpen;
    for (int tag = 0; tag < kMarkupTagCount; ++tag)
        if (s.open[tag] != kNotOpen) CloseRun(&s, tag);
    out->text[out->textLength] = 0;
}
