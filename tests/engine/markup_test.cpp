// Markup in real controls: rich text controls of Wine's RICHED20.DLL (loaded by StartUp), read back
// through their own character-format messages; plain controls; the link table; a link click that
// opens a document through the type registered in HKEY_CLASSES_ROOT.
#include <gtest/gtest.h>
#include <richedit.h>

#include <string>
#include <vector>

#include "container/block_loader.h"
#include "base/run_state.h"
#include "tests/engine/test_support.h"
#include "wizard/layout/controls.h"
#include "wizard/markup/render_markup.h"
#include "wizard/sequencer/page_common.h"
#include "wizard/wizard_state.h"

namespace {

// The style most cases use; tests add WS_VSCROLL or take WS_VISIBLE away from it.
const DWORD kDisplayOnly = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY;
// The child id the control is created with, and the id Click puts in its EN_LINK notification, so
// the two agree.
const int kControlId = 1000;

// COLORREF holds 0x00BBGGRR, so red is 0x0000FF and blue 0xFF0000.
const COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0;

// What a character range looks like. An attribute that is not the same over the whole range reads
// as "mixed".
enum Tri { No, Yes, Mixed };

// One read of a selection's character format: each effect as No, Yes or Mixed, the colour only
// when uniform, and the height.
struct RangeFormat {
    Tri bold, italic, underline, strikeOut, link;
    bool colourKnown;
    COLORREF colour;  // when colourKnown and not automatic
    bool automaticColour;
    LONG height;  // twips; 0 when mixed
};

// Each test gets three popup parents: page_ stands for the wizard page, banner_ for the banner and
// elsewhere_ for neither, so the colour rules can be told apart by the parent a control sits in.
class Markup : public testing::Test {
protected:
    void SetUp() override {
        // Every test here needs the rich text class; without it the test stops at once.
        ASSERT_TRUE(::Run.richEdit20) << "StartUp did not load RICHED20.DLL";
        page_ = CreateParent();
        banner_ = CreateParent();
        elsewhere_ = CreateParent();
    }

    void TearDown() override {
        // The link table and the wizard state are reset here because tests point Data.pageFrames
        // at a local PageFrameRecord, which must not outlive its test.
        ClearLinks();
        Data.pageFrames[PageWelcome] = nullptr;
        Wizard = WizardState();
        // Controls created on these parents are destroyed with them.
        for (HWND window : {page_, banner_, elsewhere_}) DestroyWindow(window);
    }

    static HWND CreateParent() {
        // WS_POPUP without WS_VISIBLE: the parents stay hidden, their children still lay out and
        // format text.
        return CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    }

    // With a font of normal weight, as the wizard gives its controls: a rich text control's own
    // default font is bold.
    static HWND CreateControl(HWND parent, const char* className, DWORD style = kDisplayOnly) {
        // For a child window the HMENU argument carries the control id.
        HWND control = CreateWindowExA(0, className, "", style, 0, 0, 380, 200, parent,
                                       reinterpret_cast<HMENU>(uintptr_t(kControlId)), nullptr, nullptr);
        // The font is set only when the window was created; callers assert on a null result.
        if (control)
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                         FALSE);
        return control;
    }

    HWND RichText(DWORD style = kDisplayOnly) { return CreateControl(page_, RichTextClassName(), style); }

    static std::string PlainText(HWND control) {
        // Texts longer than 1023 characters come back cut; only short cases use this.
        char text[1024] = "";
        GetWindowTextA(control, text, sizeof text);
        return text;
    }

    // A bit missing from dwMask means the selection is not uniform for that effect; otherwise
    // dwEffects gives its state.
    static Tri Effect(const CHARFORMAT2A& format, DWORD mask) {
        if (!(format.dwMask & mask)) return Mixed;
        return (format.dwEffects & mask) ? Yes : No;
    }

    static RangeFormat FormatOf(HWND control, int start, int end) {
        CHARRANGE range = {start, end};
        // The format is read for the selection, so the range is selected first.
        SendMessageA(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
        CHARFORMAT2A format;
        ZeroMemory(&format, sizeof format);
        // cbSize tells the control which version of the structure to fill.
        format.cbSize = sizeof format;
        SendMessageA(control, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        RangeFormat f;
        f.bold = Effect(format, CFM_BOLD);
        f.italic = Effect(format, CFM_ITALIC);
        f.underline = Effect(format, CFM_UNDERLINE);
        f.strikeOut = Effect(format, CFM_STRIKEOUT);
        f.link = Effect(format, CFM_LINK);
        f.colourKnown = (format.dwMask & CFM_COLOR) != 0;
        // Automatic colour counts only when the colour is uniform at all.
        f.automaticColour = f.colourKnown && (format.dwEffects & CFE_AUTOCOLOR);
        f.colour = format.crTextColor;
        f.height = (format.dwMask & CFM_SIZE) ? format.yHeight : 0;
        return f;
    }

    // True only for a uniform, explicit colour: an automatic colour fails even when crTextColor
    // happens to hold the same value.
    static bool HasColour(HWND control, int start, int end, COLORREF colour) {
        RangeFormat f = FormatOf(control, start, end);
        return f.colourKnown && !f.automaticColour && f.colour == colour;
    }

    HWND page_ = nullptr, banner_ = nullptr, elsewhere_ = nullptr;
};

// One attribute over a range of the plain text.
enum Attribute { Bold, Italic, Underline, StrikeOut, Link, Size, Colour };

// One expectation of a case: the attribute, a range in plain-text positions, and the value it must
// read as.
struct Expect {
    Attribute attribute;
    int start, end;
    long value;  // Yes/No for effects, twips for Size, a COLORREF for Colour
};

// plain is compared with the window text; expect lists ranges checked one by one.
struct MarkupCase {
    const char* name;
    const char* markup;
    const char* plain;  // null: not compared (texts with line breaks)
    std::vector<Expect> expect;
};

TEST_F(Markup, TagsFormatTheirRangesInRichText) {
    // In the size case the non-digit is skipped, so "1x2" reads as 12 points, which the control
    // reports as 12 × 20 = 240 twips. In the "second open tag" case, bold covers "twothree",
    // positions 3 to 11, because the first close tag ends the only run.
    const MarkupCase cases[] = {
        {"bold between plain text",
         "a<b>bold</b>c",
         "aboldc",
         {{Bold, 1, 5, Yes}, {Bold, 0, 1, No}, {Bold, 5, 6, No}}},
        {"each effect its own range",
         "<i>it</i><u>un</u><s>st</s>",
         "itunst",
         {{Italic, 0, 2, Yes},
          {Italic, 2, 6, No},
          {Underline, 2, 4, Yes},
          {Underline, 0, 2, No},
          {StrikeOut, 4, 6, Yes},
          {StrikeOut, 0, 4, No}}},
        {"tags in capitals", "<B>caps</b> x", "caps x", {{Bold, 0, 4, Yes}, {Bold, 4, 6, No}}},
        {"a second open tag of the same kind is dropped",
         "one<b>two<b>three</b>four",
         "onetwothreefour",
         {{Bold, 3, 11, Yes}, {Bold, 0, 3, No}, {Bold, 11, 15, No}}},
        {"an unclosed tag formats to the end",
         "plain <i>rest of it",
         "plain rest of it",
         {{Italic, 6, 16, Yes}, {Italic, 0, 6, No}}},
        {"stray close tags and unknown tags stay", "x</b>y<br>z", "x</b>y<br>z", {{Bold, 0, 11, No}}},
        {"size in points, digits only", "<fontsize=1x2>big</font> small", "big small", {{Size, 0, 3, 240}}},
        {"nested colours: the outer one is applied last",
         "<red>r<blue>b</blue>r</red>",
         "rbr",
         {{Colour, 0, 3, long(kRed)}}},
        {"the five colours",
         "<black>k</black><white>w</white><red>r</red><green>g</green><blue>b</blue>",
         "kwrgb",
         {{Colour, 0, 1, long(kBlack)},
          {Colour, 1, 2, long(kWhite)},
          {Colour, 2, 3, long(kRed)},
          {Colour, 3, 4, long(kGreen)},
          {Colour, 4, 5, long(kBlue)}}},
        {"a line feed counts one character", "a\nb<b>c</b>d", nullptr, {{Bold, 3, 4, Yes}, {Bold, 2, 3, No}}},
        {"so does carriage return and line feed",
         "a\r\nb<b>c</b>d",
         nullptr,
         {{Bold, 3, 4, Yes}, {Bold, 2, 3, No}, {Bold, 4, 5, No}}},
        {"links",
         "see <link=guide.txt>the guide</link>.",
         "see the guide.",
         {{Link, 4, 13, Yes}, {Link, 0, 4, No}, {Link, 13, 14, No}}},
        {"an unclosed link formats the rest",
         "go <link=x.htm>on and on",
         "go on and on",
         {{Link, 3, 12, Yes}}},
    };
    for (const MarkupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new control, so formats from an earlier case cannot leak into it.
        HWND control = RichText();
        ASSERT_NE(control, nullptr);
        RenderMarkup(control, c.markup);
        if (c.plain) EXPECT_EQ(PlainText(control), c.plain);
        for (const Expect& e : c.expect) {
            SCOPED_TRACE(testing::Message() << "range " << e.start << ".." << e.end);
            RangeFormat f = FormatOf(control, e.start, e.end);
            // For effects e.value holds a Tri, so the comparison uses the enum's numbers: No 0,
            // Yes 1.
            switch (e.attribute) {
                case Bold:
                    EXPECT_EQ(f.bold, e.value);
                    break;
                case Italic:
                    EXPECT_EQ(f.italic, e.value);
                    break;
                case Underline:
                    EXPECT_EQ(f.underline, e.value);
                    break;
                case StrikeOut:
                    EXPECT_EQ(f.strikeOut, e.value);
                    break;
                case Link:
                    EXPECT_EQ(f.link, e.value);
                    break;
                case Size:
                    EXPECT_EQ(f.height, e.value);
                    break;
                case Colour:
                    // HasColour reads the range again and also demands a uniform, explicit colour.
                    EXPECT_TRUE(HasColour(control, e.start, e.end, COLORREF(e.value)));
                    break;
            }
        }
        // Destroyed each round so the page holds only the next case's control.
        DestroyWindow(control);
    }
}

// The text as the control stores it, in the code page (one character per line break).
std::string StoredText(HWND control) {
    // GTL_NUMBYTES with GTL_PRECISE in CP_ACP gives the exact byte count of the text in the code
    // page.
    GETTEXTLENGTHEX how = {GTL_NUMBYTES | GTL_PRECISE, CP_ACP};
    LRESULT length = SendMessageA(control, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&how), 0);
    // One byte more for the terminator; the count EM_GETTEXTEX returns excludes it, and the resize
    // trims to that count.
    std::string text(size_t(length) + 1, '\0');
    GETTEXTEX get = {DWORD(text.size()), GT_DEFAULT, CP_ACP, nullptr, nullptr};
    LRESULT copied = SendMessageA(control, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                                  reinterpret_cast<LPARAM>(&text[0]));
    text.resize(size_t(copied));
    return text;
}

// A licence of about 200 KB (many pieces when streamed into the control): every tenth line starts
// with a bold number, the last line is an unclosed italic. `bold` gets the bold ranges.
std::string LongLicence(std::string* plain, std::vector<std::pair<int, int>>* bold) {
    // 3000 lines of markup; the plain text is built alongside so that bold runs can be recorded in
    // its positions.
    std::string markup;
    for (int line = 0; line < 3000; ++line) {
        std::string number = std::to_string(line);
        if (line % 10 == 0) {
            bold->push_back({int(plain->size()), int(plain->size() + number.size())});
            markup += "<b>" + number + "</b>";
        } else {
            markup += number;
        }
        // The markup keeps "\r\n" while the plain text gets a single "\n", because the control
        // stores a line break as one character.
        std::string terms = " permission is granted to copy and distribute, line " + number + "\r\n";
        markup += terms;
        *plain += number + terms.substr(0, terms.size() - 2) + "\n";
    }
    // The italic run is never closed, so it must reach the end: the 19 characters of "End of the
    // licence.".
    markup += "<i>End of the licence.";
    *plain += "End of the licence.";
    return markup;
}

TEST_F(Markup, TextsArriveWholeAsTheWindowTextWouldSetThem) {
    std::string longPlain;
    std::vector<std::pair<int, int>> bold;
    std::string longMarkup = LongLicence(&longPlain, &bold);
    struct Case {
        const char* name;
        std::string markup, plain;
    };
    // The reference is the plain text set as the control's window text.
    const Case cases[] = {
        {"a long licence", longMarkup, longPlain},
        {"a short text", "a <b>short</b> text", "a short text"},
        {"a lone carriage return", "one\rtwo", "one\rtwo"},
        {"beginning like RTF", "{\\rtf1 in braces}", "{\\rtf1 in braces}"},
        {"beginning with braces", "{braces} and <b>bold</b>", "{braces} and bold"},
        {"beginning with the UTF-8 mark", "\xEF\xBB\xBFmarked", "\xEF\xBB\xBFmarked"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both controls scroll, so the reference is laid out under the same style as the rendered
        // one.
        HWND control = RichText(kDisplayOnly | WS_VSCROLL), reference = RichText(kDisplayOnly | WS_VSCROLL);
        RenderMarkup(control, c.markup.c_str());
        SetWindowTextA(reference, c.plain.c_str());
        // Both are compared as stored in the code page, so a line break counts the same in each.
        EXPECT_EQ(StoredText(control), StoredText(reference));
        DestroyWindow(control);
        DestroyWindow(reference);
    }

    // Positions stay in step with the plain text to its end, and the runs sit where they belong.
    HWND control = RichText(kDisplayOnly | WS_VSCROLL);
    RenderMarkup(control, longMarkup.c_str());
    EXPECT_EQ(StoredText(control).size(), longPlain.size());
    // Every 37th run is sampled, spread from the start of the text to its end.
    for (size_t i = 0; i < bold.size(); i += 37) {
        SCOPED_TRACE(testing::Message() << "bold run " << i);
        EXPECT_EQ(FormatOf(control, bold[i].first, bold[i].second).bold, Yes);
        // The 20 characters after a run are the rest of its line, which is never bold.
        EXPECT_EQ(FormatOf(control, bold[i].second, bold[i].second + 20).bold, No);
    }
    int last = int(longPlain.size());
    // The final 19 characters are the unclosed italic run.
    EXPECT_EQ(FormatOf(control, last - 19, last).italic, Yes);
    // The two characters before it, the final line's last digit and its line break, are not
    // italic.
    EXPECT_EQ(FormatOf(control, last - 21, last - 19).italic, No);
}

// Run with the Japanese code page (see CMakeLists.txt); skipped in any other.
using DoubleByteMarkup = Markup;

TEST_F(DoubleByteMarkup, LongTextKeepsCharactersThatStraddleStreamPieces) {
    if (GetACP() != 932) GTEST_SKIP() << "needs code page 932, this is " << GetACP();
    // After one single-byte character every double-byte one starts at an odd offset, so the
    // pieces the control reads (a power of two long) end in the middle of one.
    const char kA[] = "\x82\xA0";  // HIRAGANA LETTER A
    // One single-byte character, then 400 lines of 40 double-byte characters and a line feed: 1 +
    // 400 × 81 = 32401 bytes.
    std::string plain = "x";
    for (int line = 0; line < 400; ++line) {
        for (int i = 0; i < 40; ++i) plain += kA;
        plain += "\n";
    }
    // Only the first byte is bold, so the rest is one long plain run that crosses many stream
    // pieces.
    std::string markup = "<b>" + plain.substr(0, 1) + "</b>" + plain.substr(1);
    HWND control = RichText(kDisplayOnly | WS_VSCROLL), reference = RichText(kDisplayOnly | WS_VSCROLL);
    RenderMarkup(control, markup.c_str());
    SetWindowTextA(reference, plain.c_str());
    std::string stored = StoredText(control);
    // Byte counts match only if no double-byte character was split or dropped between pieces.
    EXPECT_EQ(stored.size(), plain.size());
    EXPECT_TRUE(stored == StoredText(reference)) << "the texts differ";
    EXPECT_EQ(FormatOf(control, 0, 1).bold, Yes);
    EXPECT_EQ(FormatOf(control, 1, 2).bold, No);
}

TEST_F(DoubleByteMarkup, RunsAndLinksCountADoubleByteCharacterAsOne) {
    if (GetACP() != 932) GTEST_SKIP() << "needs code page 932, this is " << GetACP();
    // "あ<b>い</b>う <link=t.htm>え</link>": 5 characters of plain text in 9 bytes.
    const char kMarkup[] = "\x82\xA0<b>\x82\xA2</b>\x82\xA4 <link=t.htm>\x82\xA6</link>";
    HWND control = RichText();
    RenderMarkup(control, kMarkup);
    // GTL_NUMCHARS in code page 1200 counts characters, not bytes.
    GETTEXTLENGTHEX characters = {GTL_NUMCHARS, 1200};
    EXPECT_EQ(SendMessageA(control, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&characters), 0), 5);
    // Positions are in characters: the second double-byte character is position 1.
    EXPECT_EQ(FormatOf(control, 1, 2).bold, Yes);
    EXPECT_EQ(FormatOf(control, 0, 1).bold, No);
    EXPECT_EQ(FormatOf(control, 2, 5).bold, No);
    EXPECT_EQ(FormatOf(control, 4, 5).link, Yes);
    EXPECT_EQ(FormatOf(control, 0, 4).link, No);
    // The link is looked up by its character start, 4, not by its byte offset.
    EXPECT_STREQ(FindLinkTarget(control, 4), "t.htm");
}

// Rendering must not show a hidden control nor hide a shown one.
TEST_F(Markup, FormattingLeavesTheControlShownOrHiddenAsItWas) {
    HWND shown = RichText(), hidden = RichText(kDisplayOnly & ~WS_VISIBLE);
    for (HWND control : {shown, hidden}) RenderMarkup(control, "<b>bold</b> <red>red</red>");
    EXPECT_TRUE(GetWindowLongA(shown, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(GetWindowLongA(hidden, GWL_STYLE) & WS_VISIBLE);
    // The hidden control is still formatted.
    EXPECT_EQ(FormatOf(hidden, 0, 4).bold, Yes);
}

// Selecting run after run moves the caret and scrolls the view along; a long text must still open
// at its first line, with nothing selected and the caret at its start.
TEST_F(Markup, LongFormattedTextOpensAtItsStart) {
    std::string licence, lines;
    std::vector<std::pair<int, int>> bold;
    std::string boldToTheEnd = LongLicence(&licence, &bold);
    // 400 lines are far taller than the 200-pixel control, so it must scroll.
    for (int line = 0; line < 400; ++line) lines += "a line of the notices\n";
    // A 300-character line ending in a bold run, for the case that scrolls sideways.
    std::string wideLast = lines + std::string(300, 'x') + "<b>last</b>";
    struct Case {
        const char* name;
        std::string markup;
        DWORD style;
        bool pageColour;
    };
    const DWORD scrolling = kDisplayOnly | WS_VSCROLL;
    const Case cases[] = {
        {"runs down to the last line", boldToTheEnd, scrolling, false},
        {"a link in the last line", lines + "<link=notices.htm>notices</link>", scrolling, false},
        {"a single run over all of it", "<b>" + lines, scrolling, false},
        {"the panel's colour and no tags", lines, scrolling, true},
        {"a hidden control", lines + "<b>last</b>", scrolling & ~WS_VISIBLE, false},
        {"scrolling sideways, without wrapping", wideLast, scrolling | WS_HSCROLL | ES_AUTOHSCROLL, false},
    };
    // Zeroed so that only the colours set below carry meaning.
    PageFrameRecord frame;
    ZeroMemory(&frame, sizeof frame);
    frame.pageTextColour = 0x00123456;
    // The banner keeps the default colour; only the page colour is checked.
    frame.bannerTextColour = kDefaultColour;
    // Controls made by RichText sit on page_, so with this setting they count as on the current
    // page.
    Wizard.pageDialog = page_;
    Wizard.currentPageType = PageWelcome;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the pageColour case gets a frame; the others render with no base colour.
        Data.pageFrames[PageWelcome] = c.pageColour ? &frame : nullptr;
        HWND control = RichText(c.style);
        ASSERT_NE(control, nullptr);
        // The event mask is checked after rendering: the notifications it asks for must still be
        // on.
        const LPARAM mask = ENM_SELCHANGE | ENM_LINK;
        SendMessageA(control, EM_SETEVENTMASK, 0, mask);
        RenderMarkup(control, c.markup.c_str());
        // The hidden case is shown only after rendering, so the checks see the state rendering
        // left behind while hidden.
        if (!(c.style & WS_VISIBLE)) ShowWindow(control, SW_SHOWNA);

        EXPECT_EQ(SendMessageA(control, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        // Started at -1 so that a reply that writes nothing fails the checks.
        POINT scrolled = {-1, -1};
        SendMessageA(control, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scrolled));
        EXPECT_EQ(scrolled.x, 0);
        EXPECT_EQ(scrolled.y, 0);
        CHARRANGE selection = {-1, -1};
        SendMessageA(control, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
        EXPECT_EQ(selection.cpMin, 0);
        EXPECT_EQ(selection.cpMax, 0);
        EXPECT_EQ(SendMessageA(control, EM_GETEVENTMASK, 0, 0), mask);
        // The formats are there, and the control does scroll: the checks above could fail.
        if (c.pageColour) EXPECT_TRUE(HasColour(control, 0, 10, frame.pageTextColour));
        SendMessageA(control, EM_SETSEL, WPARAM(-1), -1);
        EXPECT_GT(SendMessageA(control, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        DestroyWindow(control);
    }
}

TEST_F(Markup, LinkTargetsAreFoundByTheirStart) {
    HWND first = RichText(), second = RichText();
    RenderMarkup(first, "<link=C:\\docs\\guide.txt>guide</link> and <link=readme.htm>read me</link>");
    RenderMarkup(second, "<link=>no target</link>, <link=other.htm>other</link> and <link=rest.htm>open");
    // Links are found only by their first character: "guide" starts at 0 and "read me" at 10,
    // after "guide and ".
    EXPECT_STREQ(FindLinkTarget(first, 0), "C:\\docs\\guide.txt");
    EXPECT_STREQ(FindLinkTarget(first, 10), "readme.htm");
    // Position 1 lies inside "guide" but is no start.
    EXPECT_EQ(FindLinkTarget(first, 1), nullptr);
    // An empty target and an unclosed link record nothing; the other link keeps its own.
    EXPECT_EQ(FindLinkTarget(second, 0), nullptr);
    // "other" starts at 11, after "no target, ".
    EXPECT_STREQ(FindLinkTarget(second, 11), "other.htm");
    // The unclosed link at 21, after "other and ", records no target.
    EXPECT_EQ(FindLinkTarget(second, 21), nullptr);
    // A control that was never rendered has no links.
    EXPECT_EQ(FindLinkTarget(page_, 0), nullptr);

    // A new text replaces the control's links; ClearLinks forgets them all.
    RenderMarkup(first, "now <link=new.htm>new</link>");
    // The old link at position 0 is gone once new text is rendered.
    EXPECT_EQ(FindLinkTarget(first, 0), nullptr);
    EXPECT_STREQ(FindLinkTarget(first, 4), "new.htm");
    ClearLinks();
    EXPECT_EQ(FindLinkTarget(first, 4), nullptr);
    EXPECT_EQ(FindLinkTarget(second, 11), nullptr);
}

TEST_F(Markup, PlainControlsGetTheTextWithoutTags) {
    for (const char* className : {"STATIC", "BUTTON", "EDIT"}) {
        SCOPED_TRACE(className);
        HWND control = CreateControl(page_, className, WS_CHILD | WS_VISIBLE);
        RenderMarkup(control, "<b>bold</b> and <link=x.htm>a link</link> <fontsize=20>big");
        // The tags are stripped and the unclosed fontsize leaves its text in place; position 9
        // below is where "a link" starts.
        EXPECT_EQ(PlainText(control), "bold and a link big");
        EXPECT_EQ(FindLinkTarget(control, 9), nullptr) << "plain controls keep no links";
        DestroyWindow(control);
    }
    // A null control: nothing happens.
    RenderMarkup(nullptr, "<b>nothing</b>");  // a null control: nothing happens
}

TEST_F(Markup, ReadOnlyRichTextWithoutLinksOrScrollingIsDisabled) {
    struct Case {
        const char* name;
        DWORD style;
        const char* markup;
        bool enabled;
    };
    // The control shows its scroll bar (and has WS_VSCROLL) only while its text needs it.
    std::string longText;
    // 40 lines are more than the 200-pixel control shows, so its vertical scroll bar appears.
    for (int line = 0; line < 40; ++line) longText += "a line of text\n";
    const Case cases[] = {
        {"read-only, no scrolling, no link", kDisplayOnly, "<b>decoration</b>", false},
        {"read-only with a link", kDisplayOnly, "a <link=x.htm>link</link>", true},
        {"read-only with a vertical scroll bar", kDisplayOnly | WS_VSCROLL, longText.c_str(), true},
        {"read-only, scrolling automatically", kDisplayOnly | ES_AUTOVSCROLL, "text", true},
        {"read-only, scrolling sideways", kDisplayOnly | ES_AUTOHSCROLL, "text", true},
        {"editable", WS_CHILD | WS_VISIBLE | ES_MULTILINE, "text", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND control = RichText(c.style);
        RenderMarkup(control, c.markup);
        // IsWindowEnabled returns a nonzero BOOL, so it is turned into a bool first.
        EXPECT_EQ(IsWindowEnabled(control) != 0, c.enabled);
        DestroyWindow(control);
    }
    // A control disabled for one text is enabled again by a text with a link.
    HWND control = RichText();
    // Read-only, no scrolling and no link: disabled.
    RenderMarkup(control, "plain");
    EXPECT_FALSE(IsWindowEnabled(control));
    // Rendering again re-checks the rule; a link enables the same control.
    RenderMarkup(control, "<link=x.htm>now a link</link>");
    EXPECT_TRUE(IsWindowEnabled(control));
}

TEST_F(Markup, BaseColourComesFromThePageFrameOfThePanel) {
    PageFrameRecord frame;
    ZeroMemory(&frame, sizeof frame);
    frame.pageTextColour = 0x00123456;
    frame.bannerTextColour = 0x00654321;
    Data.pageFrames[PageWelcome] = &frame;
    Wizard.currentPageType = PageWelcome;
    Wizard.pageDialog = page_;
    // With banner_ set as the banner, a control on it takes the banner colour instead of the page
    // colour.
    Wizard.banner = banner_;

    // One control each on the page, the banner and a parent that is neither.
    HWND onPage = RichText(), onBanner = CreateControl(banner_, RichTextClassName()),
         elsewhere = CreateControl(elsewhere_, RichTextClassName());
    for (HWND control : {onPage, onBanner, elsewhere}) RenderMarkup(control, "plain <red>red</red>");
    EXPECT_TRUE(HasColour(onPage, 0, 6, 0x00123456));
    EXPECT_TRUE(HasColour(onPage, 6, 9, kRed)) << "tags win over the base colour";
    EXPECT_TRUE(HasColour(onBanner, 0, 6, 0x00654321));
    EXPECT_TRUE(FormatOf(elsewhere, 0, 6).automaticColour) << "no base colour outside the page and banner";
    EXPECT_TRUE(HasColour(elsewhere, 6, 9, kRed));

    // The default colour (-1) sets none, and neither does a page type without a frame.
    frame.pageTextColour = kDefaultColour;
    HWND defaultColour = RichText();
    RenderMarkup(defaultColour, "plain");
    // kDefaultColour leaves the control on automatic colour.
    EXPECT_TRUE(FormatOf(defaultColour, 0, 5).automaticColour);
    frame.pageTextColour = 0x00123456;
    // This test sets no frame for PageInformation, so no base colour applies.
    Wizard.currentPageType = PageInformation;
    HWND noFrame = RichText();
    RenderMarkup(noFrame, "plain");
    EXPECT_TRUE(FormatOf(noFrame, 0, 5).automaticColour);
}

// HKEY_CLASSES_ROOT\<extension> names a file type whose open command copies the opened document
// to a marker file: the marker shows that the document opener really ran the registered command.
class LinkClick : public Markup {
protected:
    void SetUp() override {
        Markup::SetUp();
        // Deleted first, so a file left by an earlier run cannot satisfy WaitForMarker.
        marker_ = ScratchPath("opened.txt");
        DeleteFileA(marker_.c_str());
        // The open command copies the opened document ("%1") onto the marker file.
        std::string command = "cmd.exe /c copy \"%1\" \"" + marker_ + "\"";
        ASSERT_TRUE(SetClassValue(".tvd", "TovraTest.Document"));
        ASSERT_TRUE(SetClassValue("TovraTest.Document\\shell\\open\\command", command.c_str()));
    }

    // Keys are deleted deepest first, because RegDeleteKeyA does not delete a key that still has
    // subkeys.
    void TearDown() override {
        RegDeleteKeyA(HKEY_CLASSES_ROOT, "TovraTest.Document\\shell\\open\\command");
        RegDeleteKeyA(HKEY_CLASSES_ROOT, "TovraTest.Document\\shell\\open");
        RegDeleteKeyA(HKEY_CLASSES_ROOT, "TovraTest.Document\\shell");
        RegDeleteKeyA(HKEY_CLASSES_ROOT, "TovraTest.Document");
        RegDeleteKeyA(HKEY_CLASSES_ROOT, ".tvd");
        // The base TearDown runs last, after the registry entries are gone.
        Markup::TearDown();
    }

    static bool SetClassValue(const char* key, const char* value) {
        HKEY handle;
        // RegCreateKeyExA creates any missing parent keys on the way.
        if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                            nullptr) != ERROR_SUCCESS)
            return false;
        // A null value name sets the key's default value; the length includes the NUL that REG_SZ
        // data carries.
        LONG status = RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                     DWORD(lstrlenA(value) + 1));
        RegCloseKey(handle);
        return status == ERROR_SUCCESS;
    }

    // What a click on the link at [start, end) of the control sends to its parent.
    static void Click(HWND control, int start, int end, UINT mouseMessage = WM_LBUTTONUP) {
        // Filled the way the control would fill an EN_LINK notification for a click on that range.
        ENLINK link;
        ZeroMemory(&link, sizeof link);
        link.nmhdr.hwndFrom = control;
        link.nmhdr.idFrom = kControlId;
        link.nmhdr.code = EN_LINK;
        link.msg = mouseMessage;
        link.chrg.cpMin = start;
        link.chrg.cpMax = end;
        // The handler must answer FALSE for every click it is given here.
        EXPECT_EQ(
            HandleRichTextNotify(GetParent(control), WM_NOTIFY, kControlId, reinterpret_cast<LPARAM>(&link)),
            FALSE);
    }

    // The marker's content once the opened program has written it (it runs on its own), or "".
    std::string WaitForMarker() {
        // Polls every 100 ms for up to 20 seconds; an empty or missing file means the copy has not
        // finished.
        for (int waited = 0; waited < 20000; waited += 100) {
            Bytes content = ReadBytes(marker_);
            if (!content.empty()) return std::string(content.begin(), content.end());
            Sleep(100);
        }
        return std::string();
    }

    std::string marker_;
};

TEST_F(LinkClick, OpensTheLinkTargetWithItsRegisteredProgram) {
    // The document's content, which the marker must equal once it was opened.
    ASSERT_TRUE(WriteBytes(ScratchPath("guide.tvd"), Text("the guide")));
    // The target's macros are expanded before it is opened.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // GetTempPath ends in a backslash and #TempDir# drops it, so "#TempDir#\" plus the rest of the
    // scratch path gives the file's full path again.
    std::string target = "#TempDir#\\" + ScratchPath("guide.tvd").substr(lstrlenA(temp));
    HWND control = RichText();
    RenderMarkup(control, ("Read <link=" + target + ">the guide</link> first.").c_str());

    // A second waited out before checking that nothing was opened.
    Click(control, 5, 14, WM_LBUTTONDOWN);  // only the release of the button opens it
    Sleep(1000);
    EXPECT_TRUE(ReadBytes(marker_).empty());
    // "Read " takes 5 characters and "the guide" 9 more, so the link spans 5 to 14.
    Click(control, 5, 14);
    EXPECT_EQ(WaitForMarker(), "the guide");
}

TEST_F(LinkClick, WithoutATargetTheLinkTextIsOpened) {
    std::string document = ScratchPath("notes.tvd");
    ASSERT_TRUE(WriteBytes(document, Text("the notes")));
    HWND control = RichText();
    // The link has an empty target; its text is the document's full path.
    RenderMarkup(control, ("Open <link=>" + document + "</link>").c_str());
    // The click range covers the path's characters after "Open ".
    Click(control, 5, 5 + int(document.size()));
    EXPECT_EQ(WaitForMarker(), "the notes");
}

}  // namespace
