// The builder's small parts: patterns, code page, streams, the magic search, the button bar.
#include <string.h>

#include "builder/codepage.h"
#include "builder/compression.h"
#include "builder/file_sources.h"
#include "builder/layout_writer.h"
#include "builder/setup_reader.h"
#include "builder_fixture.h"

namespace {

TEST(GlobMatchTest, Table) {
    struct Case {
        const char* pattern;
        const char* path;
        bool match;
    } cases[] = {
        {"*.txt", "readme.txt", true},
        {"*.txt", "docs/readme.txt", false},  // "*" stays in its component
        {"**/*.txt", "docs/readme.txt", true},
        {"**/*.txt", "readme.txt", true},  // "**/" may match no folder
        {"**/*.txt", "a/b/c.txt", true},
        {"docs/*", "docs/a", true},
        {"docs/*", "docs/sub/a", false},
        {"docs/**", "docs/sub/a", true},
        {"?.bin", "a.bin", true},
        {"?.bin", "ab.bin", false},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"*", "", true},
        {"x", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlobMatch(c.pattern, c.path), c.match) << c.pattern << " " << c.path;
}

TEST(CodePageTest, Windows1252) {
    std::string ansi;
    ASSERT_TRUE(Utf8ToAnsi("Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xC2\xA9", &ansi, nullptr));  // "Grüß € ©"
    EXPECT_EQ(ansi, "Gr\xFC\xDF \x80 \xA9");
    EXPECT_EQ(AnsiToUtf8(ansi), "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xC2\xA9");
    std::string bad;
    EXPECT_FALSE(Utf8ToAnsi("\xE6\x97\xA5", &ansi, &bad));  // no code in the page
    EXPECT_EQ(bad, "\xE6\x97\xA5");
    EXPECT_FALSE(Utf8ToAnsi("\xC3", &ansi, &bad));  // cut short
    EXPECT_FALSE(Utf8ToAnsi("\xC3(", &ansi, &bad));
}

TEST(StreamTest, RoundTripsAndHostileInput) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
    const uint8_t* data = reinterpret_cast<const uint8_t*>(text.data());
    for (Compression method : {Compression::None, Compression::Zlib, Compression::Bzip2}) {
        std::vector<uint8_t> stream, out;
        std::string error;
        ASSERT_TRUE(EncodeStream(method, data, text.size(), &stream));
        EXPECT_EQ(stream[0], method == Compression::Bzip2 ? StreamBzip2 : StreamZlib);
        ASSERT_TRUE(DecodeStream(stream.data(), stream.size(), text.size(), &out, &error)) << error;
        EXPECT_EQ(std::string(out.begin(), out.end()), text);

        // Cut short, over its size limit, or with another method byte: refused.
        EXPECT_FALSE(DecodeStream(stream.data(), stream.size() / 2, text.size(), &out, &error));
        EXPECT_FALSE(DecodeStream(stream.data(), stream.size(), text.size() - 1, &out, &error));
        stream[0] = 3;
        EXPECT_FALSE(DecodeStream(stream.data(), stream.size(), text.size(), &out, &error));
        EXPECT_NE(error.find("unknown method 3"), std::string::npos);
    }
    // An empty file is the method byte alone.
    std::vector<uint8_t> stream, out;
    std::string error;
    ASSERT_TRUE(EncodeStream(Compression::Zlib, nullptr, 0, &stream));
    EXPECT_EQ(stream, std::vector<uint8_t>{StreamZlib});
    EXPECT_TRUE(DecodeStream(stream.data(), 1, 0, &out, &error));
    EXPECT_TRUE(out.empty());
}

TEST(RotSumTest, Abc) { EXPECT_EQ(RotSumUpdate(0, "abc", 3), 0x2ABu); }

TEST(FindMagicTest, SearchWindow) {
    uint8_t magic[kInstallDataMagicSize];
    GetInstallDataMagic(magic);
    struct Case {
        size_t fileSize;
        size_t at;
        int64_t found;
    } cases[] = {
        {5000, 1012, 1012}, {250000, 199994, 199994}, {250000, 199995, -1},
        {5000, 1011, -1},   {1500, 1494, 1494},  // a short file is searched to its end
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(c.fileSize, 0);
        memcpy(bytes.data() + c.at, magic, sizeof magic);
        EXPECT_EQ(FindMagic(bytes), c.found) << c.at;
    }
}

TEST(LayoutTest, DefaultButtonBarSitsAtTheRightEnd) {
    ProjectSetup setup;
    std::vector<ControlRecord> buttons = DefaultButtonBar(setup);
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0].id, 1045);  // Back
    EXPECT_EQ(buttons[1].id, 1);     // Next
    EXPECT_EQ(buttons[2].id, 2);     // Cancel
    EXPECT_EQ(buttons[2].right, setup.width - 11);
    EXPECT_EQ(buttons[0].right, buttons[1].left);
    for (const ControlRecord& button : buttons) {
        EXPECT_EQ(button.kind, ControlPushButton);
        EXPECT_GE(button.top, 0);
        EXPECT_LE(button.bottom, setup.buttonBarHeight);
    }
    EXPECT_EQ(buttons[1].style & 0xF, 1u);  // the default button

    std::vector<uint8_t> block = WriteSetupLayout(setup);
    SetupLayoutHeader header;
    memcpy(&header, block.data(), sizeof header);
    ASSERT_EQ(header.buttonBarControlCount, 3);
    EXPECT_EQ(header.buttonBarControls, sizeof(SetupLayoutHeader));
    EXPECT_EQ(header.installedKeyPath, 0u);  // no installed key
    EXPECT_EQ(block.size(), sizeof(SetupLayoutHeader) + 3 * sizeof(ControlRecord));
}

}  // namespace
