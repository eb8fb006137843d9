// The command line in a double-byte code page, where a character's second byte may be 0x5C.
#include <gtest/gtest.h>
#include <windows.h>

#include "startup/command_line.h"

namespace {

TEST(DoubleByteCommandLine, SecondBytesBeforeAQuoteAreNoEscapes) {
    if (GetACP() != 932) GTEST_SKIP() << "needs code page 932, this is " << GetACP();
    // Shift-JIS U+8868 is 95 5C: in a quoted word, \" would otherwise stand for a quote.
    struct Case {
        const char* line;
        const char* folder;
    };
    const Case cases[] = {
        {"\"/D=\"C:\\\x95\x5C\"\" /Q", "C:\\\x95\x5C"},
        {"\"/D=\"C:\\\x95\x5C\\\x95\x5C\"\" /Q", "C:\\\x95\x5C\\\x95\x5C"},
        {"/Q /D=C:\\\x95\x5C", "C:\\\x95\x5C"},
    };
    for (const Case& c : cases) {
        CommandLineOptions options = {};
        ParseCommandLine(c.line, &options);
        EXPECT_STREQ(options.installFolder, c.folder) << c.line;
        EXPECT_TRUE(options.quiet) << c.line;
    }
}

}  // namespace
