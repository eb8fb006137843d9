/*
 * Builds language-pack records with PackFixture, turns them into a LanguagePack with
 * FixUpLanguagePack, and checks the pointers and texts that come out. FixUpLanguagePack must
 * succeed before GetPackText reads a pack. The fixed-up pointers lead into the record bytes
 * themselves, so each record vector stays alive while its pack is read. GetPackText is checked for
 * section and index lookups, with missing, empty or out-of-range ones giving "". Damaged records
 * must each be refused, and content ending exactly at the record's last byte must be accepted.
 */
#include "model/language_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/pack_fixture.h"

namespace {

// A pack with every reference set and a few text sections.
PackFixture FullPack() {
    PackFixture f;
    f.header.packFlags = FolderEditable | RegisterUninstall;
    f.header.packFlags2 = PageTitleInCaption;
    f.header.title = f.AddString("Product");
    f.header.languageName = f.AddString("English");
    f.header.defaultFolder = f.AddString("C:\\Product");
    f.header.folderRegRoot = RootLocalMachineThenUser;
    f.header.folderRegKey = f.AddString("Software\\Product");
    f.header.folderRegValue = f.AddString("Folder");
    f.header.folderIniFile = f.AddString("product.ini");
    f.header.folderIniSection = f.AddString("Setup");
    f.header.folderIniKey = f.AddString("Dir");
    f.Pages({PageWelcome, PageFolder, PageProgress, PageFinish});
    // The third message is stored as an empty string, which tells a stored "" apart from a missing
    // one.
    f.Texts(TextsMessages, {"Setup", "Browse", "", "three"});
    f.Texts(TextsButtons, {"< Back", "Next >", "Cancel"});
    // A section with a count of 0, so any index in it gives "".
    f.Texts(TextsUnused, {});
    return f;
}

// A null result is reported as a failure and turned into "(null)", since building a std::string
// from a null pointer is undefined.
std::string Text(const LanguagePack& pack, unsigned section, unsigned index) {
    const char* text = GetPackText(&pack, section, index);
    EXPECT_NE(text, nullptr);
    return text ? text : "(null)";
}

TEST(FixUpLanguagePack, ResolvesEveryReference) {
    // The record is kept in a variable because the pack's pointers lead into it.
    std::vector<uint8_t> record = FullPack().Build();
    LanguagePack pack;
    ASSERT_TRUE(FixUpLanguagePack(record.data(), uint32_t(record.size()), &pack));
    EXPECT_EQ(pack.PackFlags, FolderEditable | RegisterUninstall);
    EXPECT_EQ(pack.PackFlags2, uint32_t(PageTitleInCaption));
    EXPECT_STREQ(pack.Title, "Product");
    EXPECT_STREQ(pack.LanguageName, "English");
    EXPECT_STREQ(pack.DefaultFolder, "C:\\Product");
    EXPECT_EQ(pack.FolderRegRoot, uint32_t(RootLocalMachineThenUser));
    EXPECT_STREQ(pack.FolderRegKey, "Software\\Product");
    EXPECT_STREQ(pack.FolderRegValue, "Folder");
    EXPECT_STREQ(pack.FolderIniFile, "product.ini");
    EXPECT_STREQ(pack.FolderIniSection, "Setup");
    EXPECT_STREQ(pack.FolderIniKey, "Dir");
    ASSERT_NE(pack.PageSequence, nullptr);
    EXPECT_EQ(pack.PageSequence[0], PageWelcome);
    EXPECT_EQ(pack.PageSequence[3], PageFinish);
    // Four pages followed by the sequence's end at index 4.
    EXPECT_EQ(pack.PageSequence[4], kPageSequenceEnd);
    // Pointers lead into the record itself, not into a copy.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(pack.Title), record.data() + sizeof(LanguagePackHeader));
}

TEST(FixUpLanguagePack, AbsentReferencesStayNull) {
    // An empty fixture leaves every reference 0, and each one becomes null.
    PackFixture f;
    std::vector<uint8_t> record = f.Build();
    LanguagePack pack;
    ASSERT_TRUE(FixUpLanguagePack(record.data(), uint32_t(record.size()), &pack));
    EXPECT_EQ(pack.Title, nullptr);
    EXPECT_EQ(pack.DefaultFolder, nullptr);
    EXPECT_EQ(pack.FolderRegKey, nullptr);
    EXPECT_EQ(pack.FolderIniKey, nullptr);
    for (int s = 0; s < kTextSectionCount; ++s) EXPECT_EQ(pack.TextSections[s], nullptr);
}

TEST(GetPackText, LooksUpTextsAndYieldsEmptyForMissingOnes) {
    std::vector<uint8_t> record = FullPack().Build();
    LanguagePack pack;
    ASSERT_TRUE(FixUpLanguagePack(record.data(), uint32_t(record.size()), &pack));

    struct Case {
        unsigned section, index;
        const char* text;
    };
    // An index of 0xFFFFFFFF keeps 0xFFFF as its 16 bits, which is past count 4; sections 12, 13
    // and 0xFFFFFFFF all give "".
    const Case cases[] = {
        {TextsMessages, 0, "Setup"},
        {TextsMessages, 1, "Browse"},
        {TextsMessages, 2, ""},  // stored empty
        {TextsMessages, 3, "three"},
        {TextsMessages, 4, ""},             // index = count
        {TextsMessages, 0x10000, "Setup"},  // the index is taken as 16 bits
        {TextsMessages, 0x10003, "three"},
        {TextsMessages, 0xFFFFFFFF, ""},
        {TextsButtons, 2, "Cancel"},
        {TextsUnused, 0, ""},   // count 0
        {TextsWelcome, 0, ""},  // reference 0
        {12, 0, ""},
        {13, 0, ""},  // no section 13
        {0xFFFFFFFF, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "section " << c.section << " index " << c.index);
        EXPECT_EQ(Text(pack, c.section, c.index), c.text);
    }
}

// A null pack gives an empty string, not a null pointer.
TEST(GetPackText, NoPackGivesTheEmptyText) { EXPECT_STREQ(GetPackText(nullptr, TextsMessages, 0), ""); }

// Hostile records: each must be refused rather than read outside the record.
TEST(FixUpLanguagePack, RefusesMalformedRecords) {
    struct Case {
        const char* name;
        std::vector<uint8_t> record;
    };
    std::vector<Case> cases;

    {
        std::vector<uint8_t> record = PackFixture().Build();
        // One byte short of the fixed header.
        record.resize(sizeof(LanguagePackHeader) - 1);
        cases.push_back({"shorter than the fixed part", record});
    }
    {
        PackFixture f;
        f.header.title = 5000;
        cases.push_back({"reference beyond the record", f.Build()});
    }
    {
        PackFixture f;
        f.AddString("x");
        std::vector<uint8_t> record = f.Build();
        LanguagePackHeader h = f.header;
        h.folderRegKey = uint32_t(record.size());  // exactly one past the end
        // Build has already run, so the changed header is copied over the record's first bytes
        // instead of being set on the fixture.
        memcpy(record.data(), &h, sizeof h);
        cases.push_back({"reference equal to the record size", record});
    }
    {
        PackFixture f;
        // A reference at the top of the 32-bit range.
        f.header.folderIniKey = 0xFFFFFFFF;
        cases.push_back({"reference near 4 GB", f.Build()});
    }
    {
        PackFixture f;
        // Nine bytes with no terminating NUL, placed last in the record.
        f.header.defaultFolder = f.AddBytes("C:\\no end", 9);
        cases.push_back({"unterminated string at the end", f.Build()});
    }
    {
        PackFixture f;
        // Every slot is PageWelcome, so no kPageSequenceEnd appears.
        memset(f.header.pageSequence, PageWelcome, sizeof f.header.pageSequence);
        cases.push_back({"page sequence without its end", f.Build()});
    }
    {
        PackFixture f;
        f.Texts(TextsMessages, {"a", "b"});
        std::vector<uint8_t> record = f.Build();
        uint16_t count = 3;  // one string more than stored
        // The 16-bit count at the section's offset is overwritten in host byte order.
        memcpy(record.data() + f.header.textSections[TextsMessages], &count, 2);
        cases.push_back({"section count beyond its strings", record});
    }
    {
        PackFixture f;
        f.Texts(TextsMessages, {"a", "b"});
        std::vector<uint8_t> record = f.Build();
        // The dropped byte is the NUL ending "b".
        record.pop_back();  // the last string loses its terminator
        cases.push_back({"last string of a section leaves the record", record});
    }
    {
        PackFixture f;
        uint8_t half = 1;
        // A single byte is stored where the 2-byte count would be read.
        f.header.textSections[TextsButtons] = f.AddBytes(&half, 1);  // only one byte of the count
        cases.push_back({"section count cut by the record end", f.Build()});
    }
    {
        PackFixture f;
        f.header.textSections[TextsFinish] = 100000;
        cases.push_back({"section reference beyond the record", f.Build()});
    }
    {
        PackFixture f;
        f.header.textSections[TextsFinish] = 0x80000000;
        cases.push_back({"section reference with the top bit set", f.Build()});
    }

    // Each damaged record must make FixUpLanguagePack return false.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanguagePack pack;
        EXPECT_FALSE(FixUpLanguagePack(c.record.data(), uint32_t(c.record.size()), &pack));
    }
    LanguagePack pack;
    // A null record of size 0 is refused as well.
    EXPECT_FALSE(FixUpLanguagePack(nullptr, 0, &pack));
}

TEST(FixUpLanguagePack, AcceptsContentThatEndsExactlyAtTheRecordEnd) {
    PackFixture f;
    f.Texts(TextsFinish, {"done"});
    // Added after the section, so its single NUL is the record's last byte.
    f.header.title = f.AddString("");  // the record's very last byte
    std::vector<uint8_t> record = f.Build();
    LanguagePack pack;
    ASSERT_TRUE(FixUpLanguagePack(record.data(), uint32_t(record.size()), &pack));
    EXPECT_STREQ(pack.Title, "");
    EXPECT_EQ(Text(pack, TextsFinish, 0), "done");
}

}  // namespace
