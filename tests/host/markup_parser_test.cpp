// The markup parser: plain text, format runs and link targets of wizard texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wizard/markup/markup_parser.h"

namespace {

struct Parsed {
    std::string text;
    std::vector<FormatRun> runs;
    std::vector<std::pair<int, std::string>> links;
};

Parsed Parse(const char* input) {
    MarkupCapacity capacity = MeasureMarkup(input);
    std::vector<char> text(capacity.textBytes), targets(capacity.targetBytes);
    std::vector<FormatRun> runs(capacity.runs);
    std::vector<LinkEntry> links(capacity.links);
    ParsedMarkup out = {text.data(), 0, runs.data(), 0, links.data(), 0, targets.data()};
    ParseMarkup(input, &out);
    Parsed result;
    result.text.assign(out.text, out.textLength);
    result.runs.assign(out.runs, out.runs + out.runCount);
    for (int i = 0; i < out.linkCount; ++i)
        result.links.push_back({out.links[i].start, out.targets + out.links[i].target});
    return result;
}

std::string Describe(const std::vector<FormatRun>& runs) {
    std::string s;
    for (const FormatRun& r : runs)
        s += "{" + std::to_string(r.tag) + " " + std::to_string(r.start) + "-" + std::to_string(r.end) +
             (r.tag == TagFontSize ? " " + std::to_string(r.size) : "") + "}";
    return s;
}

struct Case {
    const char* input;
    const char* text;
    const char* runs;
};

class MarkupCases : public ::testing::TestWithParam<Case> {};

TEST_P(MarkupCases, PlainTextAndRuns) {
    const Case& c = GetParam();
    Parsed p = Parse(c.input);
    EXPECT_EQ(p.text, c.text) << c.input;
    EXPECT_EQ(Describe(p.runs), c.runs) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MarkupCases,
    ::testing::Values(
        Case{"plain text", "plain text", ""}, Case{"<B>caps</b> rest", "caps rest", "{0 0-4}"},
        // Same-index tags do not nest: the second <b> vanishes, the first position is kept.
        Case{"one <b>two <b>three</b> four", "one two three four", "{0 4-13}"},
        // Tags outside the table and stray close tags stay in the text.
        Case{"a<br>b</b>", "a<br>b</b>", ""}, Case{"x < y", "x < y", ""},
        Case{"<fontsize=1x2>big</font>", "big", "{5 0-3 12}"},
        // Sizes stop at the largest one rich text takes, however many digits follow.
        Case{"<fontsize=1638>x</font>", "x", "{5 0-1 1638}"},
        Case{"<fontsize=1639>x</font>", "x", "{5 0-1 1638}"},
        Case{"<fontsize=99999999999>x</font>", "x", "{5 0-1 1638}"},
        Case{"<fontsize=4294967296999999999999>x", "x", "{5 0-1 1638}"},
        Case{"<fontsize=0000012>x", "x", "{5 0-1 12}"},
        // Closed runs in the order of their close tags: the outer red comes after the inner blue.
        Case{"<red>a<blue>b</blue>c</red>", "abc", "{10 1-2}{8 0-3}"},
        // Unclosed tags format to the end, by index.
        Case{"<u>x<i>rest", "xrest", "{1 1-5}{2 0-5}"},
        Case{"<s>gone</s><green>g</green><white>w</white><black>k</black>", "gonegwk",
             "{3 0-4}{9 4-5}{7 5-6}{6 6-7}"},
        // A parameter without its ">" runs to the end of the text.
        Case{"<fontsize=14", "", "{5 0-0 14}"},
        // A line break is one character, as the rich text control stores it.
        Case{"a\r\n<b>b</b>", "a\nb", "{0 2-3}"}));

TEST(MarkupLinks, TargetsByStartPositionInCloseOrder) {
    Parsed p = Parse("<link=file.htm>click</link> and <link=b.htm>two</link>");
    EXPECT_EQ(p.text, "click and two");
    ASSERT_EQ(p.links.size(), 2u);
    EXPECT_EQ(p.links[0], std::make_pair(0, std::string("file.htm")));
    EXPECT_EQ(p.links[1], std::make_pair(10, std::string("b.htm")));
}

TEST(MarkupLinks, EmptyOrUnclosedLinkFormatsButRecordsNoTarget) {
    Parsed empty = Parse("<link=>seen</link>");
    EXPECT_EQ(Describe(empty.runs), "{4 0-4}");
    EXPECT_TRUE(empty.links.empty());
    Parsed open = Parse("<link=x.htm>open");
    EXPECT_EQ(Describe(open.runs), "{4 0-4}");
    EXPECT_TRUE(open.links.empty());
}

TEST(MarkupLinks, ManyTagsStayWithinMeasuredCapacity) {
    std::string input;
    for (int i = 0; i < 200; ++i) input += "<link=t" + std::to_string(i) + "><b>x</b></link><";
    Parsed p = Parse(input.c_str());
    EXPECT_EQ(p.links.size(), 200u);
    std::string expected;
    for (int i = 0; i < 200; ++i) expected += "x<";
    EXPECT_EQ(p.text, expected);
    EXPECT_EQ(p.runs.size(), 400u);
}

}  // namespace
