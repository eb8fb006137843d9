// Macro expansion with values of the test's own: which tokens expand, and output that is cut at
// every buffer size without being written past.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "model/macro_text.h"

namespace {

// #Windows# is "C:\Windows\", #AppData# is refused, #UserDir# is a drive root, #InstallDir# fills
// its whole buffer without a NUL; the others are "<n>".
bool TestLookup(int name, char* value) {
    switch (name) {
        case MacroWindows:
            strcpy(value, "C:\\Windows\\");
            return true;
        case MacroAppData:
            return false;
        case MacroUserDir:
            strcpy(value, "D:\\");
            return true;
        case MacroInstallDir:
            memset(value, 'x', kMacroValueSize);
            return true;
        default:
            value[0] = '<', value[1] = char('a' + name), value[2] = '>', value[3] = 0;
            return true;
    }
}

std::string Expand(const char* text) {
    std::vector<char> out(kMacroScratchSize);
    uint32_t length = ExpandMacroText(out.data(), kMacroScratchSize, text, TestLookup);
    EXPECT_EQ(length, strlen(out.data())) << text;
    return out.data();
}

TEST(MacroText, TokensNamesAndValues) {
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"#Windows#\\win.ini", "C:\\Windows\\win.ini"},  // the value's final backslash goes
        {"#wINDOWS#", "C:\\Windows"},                    // names in any case
        {"#UserDir#", "D:\\"},                           // a drive root keeps it
        {"#System##Date#", "<b><n>"},
        {"#Program Files#", "<d>"},
        {"#AppData#\\x", "#AppData#\\x"},  // a refused value keeps the token
        {"#InstallDir#", std::string(kMacroValueSize - 1, 'x')},
        {"Track#1", "Track#1"},
        {"50# or 60#", "50"},
        {"##", ""},
        {"a#Windowsx#b", "ab"},
        {"#Windows", "#Windows"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.expected) << c.text;
}

TEST(MacroText, CutsAtEveryBufferSizeAndAtTheScratchLimit) {
    const char* text = "#Windows#\\a#System#b#InstallDir#";
    std::string whole = Expand(text);
    for (uint32_t size = 0; size <= whole.size() + 2; ++size) {
        // One byte more than the buffer, to see that it stays untouched.
        std::vector<char> out(size + 1, '@');
        ASSERT_EQ(ExpandMacroText(size ? out.data() : nullptr, size, text, TestLookup), whole.size());
        EXPECT_EQ(out[size], '@') << size;
        if (size) {
            EXPECT_EQ(std::string(out.data()), whole.substr(0, size - 1)) << size;
        }
    }
    std::string many;
    for (int i = 0; i < 300; ++i) many += "#InstallDir#";
    EXPECT_EQ(Expand(many.c_str()).size(), kMacroScratchSize - 1);
}

}  // namespace
