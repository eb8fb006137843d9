// Shortening of the path shown as the file being installed.
#include <gtest/gtest.h>

#include <string>

#include "base/run_state.h"
#include "wizard/pages/progress_display.h"

namespace {

// ShortenPath edits the buffer in place, so the path is copied into a kPathSize buffer first.
std::string Shorten(const char* path, int maximum) {
    char buffer[kPathSize];
    lstrcpynA(buffer, path, kPathSize);
    ShortenPath(buffer, maximum);
    return buffer;
}

TEST(ShortenPath, ReplacesMiddleFoldersWithDots) {
    struct Case {
        const char* path;
        int maximum;
        const char* expected;
    };
    // The first result is 29 characters, within 30: "C:\Program Files\" (17) + "...\" (4) +
    // "tool.exe" (8); a path with no backslash is left whole.
    const Case cases[] = {
        {"C:\\Program Files\\Company\\Product\\bin\\tool.exe", 30, "C:\\Program Files\\...\\tool.exe"},
        {"C:\\short.txt", 30, "C:\\short.txt"},  // fits
        {"tool-with-a-very-long-name-and-no-folder.exe", 10, "tool-with-a-very-long-name-and-no-folder.exe"},
        {"C:\\ab\\a-very-long-file-name-indeed.txt", 10,
         "C:\\ab\\a-very-long-file-name-indeed.txt"},  // < 4 apart
        {"C:\\Program Files\\Shot default\\files\\file012.txt", 30, "C:\\Program Files\\...\\file012.txt"},
        {"C:\\a\\bb\\cc\\dd\\ee\\ff\\gg\\hh\\name.txt", 20, "C:\\a\\bb\\cc\\...\\name.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(Shorten(c.path, c.maximum), c.expected) << c.path;
}

TEST(DoubleByteShortenPath, CutsOnlyAtBackslashCharacters) {
    // The double-byte case only shows up under a code page where a trailing byte can equal a
    // backslash.
    if (GetACP() != 932) GTEST_SKIP() << "needs code page 932, this is " << GetACP();
    // Shift-JIS U+30BD and U+8868 end in 0x5C, the byte of a backslash.
    EXPECT_EQ(Shorten("C:\\Program Files\\Company\\Product\\\x83\x5C.dat", 30),
              "C:\\Program Files\\...\\\x83\x5C.dat");
    // The four double-byte characters form one folder name, so the whole name is among the folders
    // replaced by the dots.
    EXPECT_EQ(Shorten("C:\\\x95\x5C\x95\x5C\x95\x5C\x95\x5C\\Company\\Product\\name.txt", 20),
              "C:\\...\\name.txt");
}

}  // namespace
