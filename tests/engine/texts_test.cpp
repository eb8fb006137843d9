// Texts of the current language pack and the status messages built from them.
#include <gtest/gtest.h>

#include <string>

#include "model/language_pack.h"
#include "model/messages.h"
#include "base/run_failure.h"
#include "base/run_state.h"
#include "tests/engine/test_support.h"
#include "tests/host/pack_fixture.h"

namespace {

// Each test runs with a pack built from these texts installed as CurrentPack and a path set as the
// error detail; TearDown clears both, so tests outside this fixture see no pack and no detail.
class Texts : public testing::Test {
protected:
    void SetUp() override {
        PackFixture f;
        // Sixty message slots, most left empty, so index 45 is a text that exists but is empty
        // while 0xFFFF lies past the group.
        std::vector<std::string> messages(60);
        messages[0] = "Setup";
        messages[10] = "The file %s is in use.";
        messages[11] = "Not enough space: %d MB needed, %u free.";
        messages[12] = "100%% done with %s";
        messages[13] = "50%% and %d, byte for byte";
        messages[14] = "%s";
        messages[15] = "%s and %s";
        messages[16] = "";
        messages[17] = "%s ends with %";
        messages[18] = "%";
        messages[19] = std::string(1000, 'm') + "%s";
        messages[20] = "no detail";
        f.Texts(TextsMessages, messages);
        f.Texts(TextsButtons, {"< Back", "Next >"});
        record_ = f.Build();
        ASSERT_TRUE(FixUpLanguagePack(record_.data(), uint32_t(record_.size()), &pack_));
        CurrentPack = &pack_;
        // The status texts below put this detail in place of their first %s.
        SetErrorDetail("C:\\Apps\\x.dll");
    }
    void TearDown() override {
        CurrentPack = nullptr;
        SetErrorDetail("");
    }

    // Sixteen '#' guard bytes follow the kStatusTextSize bytes FormatStatusText may use; any of
    // them changed means it wrote past its buffer. The result is read up to the first NUL.
    static std::string Status(unsigned code) {
        char buffer[kStatusTextSize + 16];
        memset(buffer, '#', sizeof buffer);
        FormatStatusText(buffer, code);
        for (int i = kStatusTextSize; i < kStatusTextSize + 16; ++i)
            EXPECT_EQ(buffer[i], '#') << "written past the status buffer";
        return buffer;
    }

    Bytes record_;
    LanguagePack pack_;
};

// An index past a group's texts, a group without texts and a group number past the last all give
// an empty string, as does having no pack.
TEST_F(Texts, GetTextReadsTheCurrentPack) {
    EXPECT_STREQ(GetText(TextsMessages, 0), "Setup");
    EXPECT_STREQ(GetText(TextsButtons, 1), "Next >");
    EXPECT_STREQ(GetText(TextsButtons, 2), "");
    EXPECT_STREQ(GetText(TextsWelcome, 0), "");
    EXPECT_STREQ(GetText(13, 0), "");
    CurrentPack = nullptr;
    EXPECT_STREQ(GetText(TextsMessages, 0), "");
}

TEST_F(Texts, StatusTextsTakeTheErrorDetail) {
    struct Case {
        unsigned code;
        std::string text;
    };
    // Only the first %s takes the detail, and only a text holding %s has its %% turned into %; the
    // others come out unchanged.
    const Case cases[] = {
        {10, "The file C:\\Apps\\x.dll is in use."},
        {11, "Not enough space: %d MB needed, %u free."},  // no "%s": copied byte for byte
        {12, "100% done with C:\\Apps\\x.dll"},
        {13, "50%% and %d, byte for byte"},
        {14, "C:\\Apps\\x.dll"},
        {15, "C:\\Apps\\x.dll and %s"},  // one argument only
        {16, ""},
        {17, "C:\\Apps\\x.dll ends with %"},
        {18, "%"},
        {20, "no detail"},
        {45, ""},  // no such text
        {0xFFFF, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Status(c.code), c.text);
    }
}

// The detail is cut to 259 characters, and the status text keeps only its first kStatusTextSize -
// 1 characters: all 1000 m's, then as many d's as fit.
TEST_F(Texts, LongStatusTextStaysInsideItsBuffer) {
    SetErrorDetail(std::string(300, 'd').c_str());
    EXPECT_EQ(std::string(Failure.ErrorDetail), std::string(259, 'd'));  // cut to 259 characters
    std::string text = Status(19);
    EXPECT_EQ(text.size(), size_t(kStatusTextSize - 1));
    EXPECT_EQ(text, std::string(1000, 'm') + std::string(kStatusTextSize - 1 - 1000, 'd'));
}

TEST_F(Texts, EmptyQuestionGoesOnWithoutAsking) {
    // Text 7/1 and 7/2 are empty: nothing is shown (a box would stop this test).
    EXPECT_TRUE(AskThenInform(1, 2));
    EXPECT_TRUE(AskThenInform(2, 0));
    EXPECT_TRUE(AskThenInform(40, 41));
}

// Indices 0 to 4 each pick a fixed root key, 4 giving HKEY_LOCAL_MACHINE like 2; 5, 7 and
// 0xFFFFFFFF all fall back to HKEY_CURRENT_USER.
TEST(RootKeyFromIndex, IndexesAndTheirRootKeys) {
    const struct {
        uint32_t index;
        HKEY root;
    } cases[] = {
        {0, HKEY_CLASSES_ROOT}, {1, HKEY_CURRENT_USER},          {2, HKEY_LOCAL_MACHINE},
        {3, HKEY_USERS},        {4, HKEY_LOCAL_MACHINE},         {5, HKEY_CURRENT_USER},
        {7, HKEY_CURRENT_USER}, {0xFFFFFFFF, HKEY_CURRENT_USER},
    };
    for (const auto& c : cases) EXPECT_EQ(RootKeyFromIndex(c.index), c.root) << c.index;
}

}  // namespace
