#include "wizard/markup/render_markup.h"

#include <richedit.h>

#include "base/files.h"
#include "wizard/markup/markup_parser.h"
#include "wizard/wizard_state.h"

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

bool IsRichText(HWND control) {
    char className[32];
    if (!GetClassNameA(control, className, sizeof className)) return false;
    return lstrcmpiA(className, "RichEdit20A") == 0 || lstrcmpiA(className, "RICHEDIT") == 0;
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
    if (quiet) SendMessageA(control, EM_SETEVENTMASK, 0, eventMask);
    SendMessageA(control, EM_SETSEL, WPARAM(-1), 0);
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
        SetWindowTextA(control, parsed.text);
        if (IsRichText(control)) {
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
