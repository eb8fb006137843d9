#include "wizard/markup/render_markup.h"

#include <richedit.h>

#include "base/files.h"
#include "wizard/markup/markup_parser.h"
#include "wizard/wizard_state.h"

static_assert(FormatBold == CFM_BOLD && FormatItalic == CFM_ITALIC && FormatUnderline == CFM_UNDERLINE &&
                  FormatStrikeOut == CFM_STRIKEOUT && FormatLink == CFM_LINK && FormatColour == CFM_COLOR &&
                  FormatSize == CFM_SIZE,
              "the parser's format bits are the rich text control's");
static_assert(FormatBold == CFE_BOLD && FormatItalic == CFE_ITALIC && FormatUnderline == CFE_UNDERLINE &&
                  FormatStrikeOut == CFE_STRIKEOUT && FormatLink == CFE_LINK,
              "the effect bits of the first five tags are their mask bits");

// One allocation: the entries, then the targets they point into.
struct LinkList {
    int count;
    LinkEntry* entries;
    char* targets;
};

namespace {

const int kMaxLinkControls = 50;

struct LinkSlot {
    HWND control;  // null ends the table
    LinkList* list;
};

// Room for the 50 pairs, the one that replaces the 51st, and the empty pair after it.
LinkSlot* linkTable = nullptr;
const int kLinkTableSlots = kMaxLinkControls + 2;

void FreeList(LinkList** list) { BufferFree(list); }

// Copies the parse's links into a list the table can own.
LinkList* MakeLinkList(const ParsedMarkup& parsed, uint32_t targetBytes) {
    uint32_t size = sizeof(LinkList) + parsed.linkCount * sizeof(LinkEntry) + targetBytes;
    LinkList* list = nullptr;
    if (!BufferAlloc(&list, size)) return nullptr;
    list->count = parsed.linkCount;
    list->entries = reinterpret_cast<LinkEntry*>(list + 1);
    list->targets = reinterpret_cast<char*>(list->entries + parsed.linkCount);
    CopyMemory(list->entries, parsed.links, parsed.linkCount * sizeof(LinkEntry));
    CopyMemory(list->targets, parsed.targets, targetBytes);
    return list;
}

enum TextControlKind { PlainControl, RichText10, RichText20 };

TextControlKind KindOf(HWND control) {
    char className[32];
    if (!GetClassNameA(control, className, sizeof className)) return PlainControl;
    if (lstrcmpiA(className, "RichEdit20A") == 0) return RichText20;
    return lstrcmpiA(className, "RICHEDIT") == 0 ? RichText10 : PlainControl;
}

// The rest of a text being streamed into a control.
struct TextStream {
    const char* next;
    const char* end;
};

// Hands the control the next piece of the text in whole characters: Wine's control converts every
// piece to Unicode on its own, so a double-byte character cut in two would be garbled.
DWORD CALLBACK ReadTextPiece(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* read) {
    TextStream* stream = reinterpret_cast<TextStream*>(cookie);
    LONG left = LONG(stream->end - stream->next), count = 0;
    while (count < left) {
        LONG step = (IsDBCSLeadByte(BYTE(stream->next[count])) && count + 1 < left) ? 2 : 1;
        if (count + step > size && count > 0) break;
        count += step;
    }
    CopyMemory(buffer, stream->next, count);
    stream->next += count;
    *read = count;
    return 0;
}

// Puts the plain text into the control. Wine's RichEdit20A takes a long text through WM_SETTEXT
// several times longer than streamed in (1 MB: 9 s of processor time against 2 s), so that
// control gets it streamed. A text that begins like RTF ("{\rtf", which WM_SETTEXT reads as RTF)
// or with the UTF-8 mark (which the stream reads as UTF-8) keeps WM_SETTEXT, and so its looks.
void SetPlainText(HWND control, TextControlKind kind, const char* text, int length) {
    if (kind != RichText20 || text[0] == '{' || BYTE(text[0]) == 0xEF) {
        SetWindowTextA(control, text);
        return;
    }
    TextStream stream = {text, text + length};
    EDITSTREAM editStream = {reinterpret_cast<DWORD_PTR>(&stream), 0, ReadTextPiece};
    SendMessageA(control, EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&editStream));
}

// The text colour of the control's panel, or kDefaultColour.
COLORREF BaseColour(HWND control) {
    const PageFrameRecord* frame = CurrentPageFrame();
    if (!frame) return kDefaultColour;
    HWND parent = GetParent(control);
    if (parent && parent == Wizard.banner) return frame->bannerTextColour;
    if (parent && parent == Wizard.pageDialog) return frame->pageTextColour;
    return kDefaultColour;
}

void ApplyCharFormat(HWND control, int start, int end, uint32_t mask, uint32_t effects, COLORREF colour,
                     int size) {
    CHARRANGE range = {start, end};
    SendMessageA(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARFORMAT2A format;
    ZeroMemory(&format, sizeof format);
    format.cbSize = sizeof format;
    format.dwMask = mask;
    format.dwEffects = effects;
    format.crTextColor = colour;
    format.yHeight = size * 20;  // points to twips
    SendMessageA(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

void ApplyFormats(HWND control, const ParsedMarkup& parsed) {
    COLORREF base = BaseColour(control);
    if (parsed.runCount == 0 && base == kDefaultColour) return;
    LPARAM eventMask = SendMessageA(control, EM_GETEVENTMASK, 0, 0);
    bool quiet = (eventMask & ENM_SELCHANGE) != 0;
    if (quiet) SendMessageA(control, EM_SETEVENTMASK, 0, eventMask & ~LPARAM(ENM_SELCHANGE));
    // While it may draw, Wine's rich edit control repaints for every selection change, so each run
    // costs time in proportion to the whole text (200 KB with 2,000 runs: about 4 s, 0.5 s with
    // drawing off). It is drawn once at the end instead. A hidden control is left alone:
    // WM_SETREDRAW TRUE would show it.
    bool drawing = (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
    if (drawing) SendMessageA(control, WM_SETREDRAW, FALSE, 0);
    if (base != kDefaultColour) ApplyCharFormat(control, 0, 0x7FFFFFFF, CFM_COLOR, 0, base, 0);
    for (int i = 0; i < parsed.runCount; ++i) {
        const FormatRun& run = parsed.runs[i];
        const MarkupTagInfo& tag = kMarkupTags[run.tag];
        if (run.tag == TagFontSize)
            ApplyCharFormat(control, run.start, run.end, tag.mask, 0, 0, run.size);
        else if (run.tag >= TagBlack)
            ApplyCharFormat(control, run.start, run.end, tag.mask, 0, tag.colour, 0);
        else
            ApplyCharFormat(control, run.start, run.end, tag.mask, tag.mask, 0, 0);
    }
    // Every selection above scrolled the view to its end, and removing the selection leaves the
    // caret there: a licence would open at its last run. An empty selection at the start brings
    // both back to the top, still without notifications and before anything is drawn.
    SendMessageA(control, EM_SETSEL, 0, 0);
    if (quiet) SendMessageA(control, EM_SETEVENTMASK, 0, eventMask);
    SendMessageA(control, EM_SETSEL, WPARAM(-1), 0);
    if (drawing) {
        SendMessageA(control, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    }
}

// A read-only rich text without scrolling and without links is decoration: it takes no input.
void UpdateEnabling(HWND control, bool hasLinks) {
    if (hasLinks) {
        EnableWindow(control, TRUE);
        return;
    }
    LONG style = GetWindowLongA(control, GWL_STYLE);
    const LONG scrolling = WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
    if ((style & ES_READONLY) && !(style & scrolling)) EnableWindow(control, FALSE);
}

}  // namespace

void RenderMarkup(HWND control, const char* text) {
    if (!control) return;
    if (!text) text = "";
    MarkupCapacity capacity = MeasureMarkup(text);
    ParsedMarkup parsed = {};
    bool ok = BufferAlloc(&parsed.text, capacity.textBytes) &&
              BufferAlloc(&parsed.runs, capacity.runs * sizeof(FormatRun)) &&
              BufferAlloc(&parsed.links, capacity.links * sizeof(LinkEntry)) &&
              BufferAlloc(&parsed.targets, capacity.targetBytes);
    if (ok) {
        ParseMarkup(text, &parsed);
        TextControlKind kind = KindOf(control);
        SetPlainText(control, kind, parsed.text, parsed.textLength);
        if (kind != PlainControl) {
            ApplyFormats(control, parsed);
            LinkList* list = parsed.linkCount ? MakeLinkList(parsed, capacity.targetBytes) : nullptr;
            if (list) RegisterLinks(control, list);
            UpdateEnabling(control, list != nullptr);
        }
    }
    BufferFree(&parsed.targets);
    BufferFree(&parsed.links);
    BufferFree(&parsed.runs);
    BufferFree(&parsed.text);
}

void RegisterLinks(HWND control, LinkList* list) {
    if (!linkTable && !BufferAllocZeroed(&linkTable, kLinkTableSlots * sizeof(LinkSlot))) {
        FreeList(&list);
        return;
    }
    int i = 0;
    for (; i < kMaxLinkControls && linkTable[i].control; ++i) {
        if (linkTable[i].control == control) {
            FreeList(&linkTable[i].list);
            linkTable[i].list = list;
            return;
        }
    }
    // The first empty slot, or after 50 pairs the slot behind them, replacing what stood there.
    FreeList(&linkTable[i].list);
    linkTable[i].control = control;
    linkTable[i].list = list;
    FreeList(&linkTable[i + 1].list);
    linkTable[i + 1].control = nullptr;
}

const char* FindLinkTarget(HWND control, int position) {
    if (!linkTable) return nullptr;
    for (int i = 0; i < kMaxLinkControls && linkTable[i].control; ++i) {
        if (linkTable[i].control != control) continue;
        const LinkList* list = linkTable[i].list;
        for (int k = 0; list && k < list->count; ++k)
            if (list->entries[k].start == position) return list->targets + list->entries[k].target;
        return nullptr;
    }
    return nullptr;
}

void ClearLinks() {
    if (!linkTable) return;
    for (int i = 0; i < kLinkTableSlots; ++i) FreeList(&linkTable[i].list);
    BufferFree(&linkTable);
}
