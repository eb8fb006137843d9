// The builder converts through tables made at build time (and so does its Windows build); here
// they are held against the host's iconv itself, character by character, in both directions, and
// against UTF-8 that iconv refuses.
#include <errno.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "builder/codepage.h"
#include "builder/iconv_reference.h"

namespace {

const uint32_t kCodePages[] = {874, 932, 936, 949, 950, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258};

TEST(CodePageTables, EveryCharacterConvertsAsIconvDoes) {
    for (uint32_t codePage : kCodePages) {
        std::string name = "CP" + std::to_string(codePage);
        iconv_t cd = iconv_open(name.c_str(), "UTF-8");
        ASSERT_NE(cd, iconv_t(-1)) << name;
        int differences = 0;
        for (uint32_t cp = 0x80; cp <= 0x10FFFF && differences < 5; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF) continue;
            std::string expected, actual, bad;
            bool expectedOk = IconvConvert(cd, Utf8Of(cp), &expected) && !expected.empty();
            bool actualOk = Utf8ToCodePage(Utf8Of(cp), codePage, &actual, &bad);
            if (expectedOk != actualOk || (expectedOk && expected != actual)) {
                ADD_FAILURE() << name << " U+" << std::hex << cp;
                ++differences;
            }
        }
        iconv_close(cd);
    }
}

TEST(CodePageTables, EveryByteAndPairReadsAsIconvReadsIt) {
    for (uint32_t codePage : kCodePages) {
        std::string name = "CP" + std::to_string(codePage);
        iconv_t cd = iconv_open("UTF-8", name.c_str());
        ASSERT_NE(cd, iconv_t(-1)) << name;
        bool wide = IsDoubleByteCodePage(codePage);
        int differences = 0;
        for (uint32_t lead = 0x80; lead <= 0xFF && differences < 5; ++lead) {
            std::string single(1, char(lead)), expected;
            if (IconvConvert(cd, single, &expected) && !expected.empty()) {
                if (CodePageToUtf8(single, codePage) != expected) {
                    ADD_FAILURE() << name << " byte " << std::hex << lead;
                    ++differences;
                }
                continue;
            }
            if (!wide) {
                EXPECT_EQ(CodePageToUtf8(single, codePage), "\xEF\xBF\xBD")
                    << name << " " << std::hex << lead;
                continue;
            }
            for (uint32_t trail = 0; trail <= 0xFF; ++trail) {
                std::string pair{char(lead), char(trail)};
                bool ok = IconvConvert(cd, pair, &expected) && !expected.empty();
                // A pair that is no character: the lead byte alone is U+FFFD, the trail read on.
                if (!ok) expected = "\xEF\xBF\xBD" + CodePageToUtf8(std::string(1, char(trail)), codePage);
                if (CodePageToUtf8(pair, codePage) != expected) {
                    ADD_FAILURE() << name << " pair " << std::hex << lead << " " << trail;
                    ++differences;
                }
            }
        }
        iconv_close(cd);
    }
}

// UTF-8 that is no character (too long a form, a surrogate, beyond U+10FFFF) is refused, as iconv
// refuses it, and named.
TEST(CodePageTables, MalformedUtf8IsRefused) {
    struct Case {
        const char* what;
        std::string utf8;
    } cases[] = {
        {"overlong é", "\xE0\x83\xA9"},
        {"overlong Ж", "\xF0\x80\x90\x96"},
        {"surrogate", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
    };
    for (const Case& c : cases) {
        for (uint32_t codePage : {1251u, 932u}) {
            std::string out, bad;
            EXPECT_FALSE(Utf8ToCodePage("a" + c.utf8, codePage, &out, &bad)) << c.what << " " << codePage;
            EXPECT_EQ(bad, c.utf8) << c.what << " " << codePage;
        }
    }
}

}  // namespace
