// The builder's small parts: patterns, code page, streams, the magic search, the button bar.
#include <string.h>

#include "builder/codepage.h"
#include "builder/compression.h"
#include "builder/file_sources.h"
#include "builder/layout_writer.h"
#include "builder/setup_reader.h"
#include "builder_fixture.h"

namespace {

// Each case gives a pattern, a path and whether GlobMatch must accept it.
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
        {"a/**/**/*.txt", "a/x.txt", true},  // every "**/" may match no folder
        {"a/**/**/*.txt", "a/b/c/d/x.txt", true},
        {"a/**/**/*.txt", "b/x.txt", false},
        {"a/**/b/**/c", "a/x/b/y/c", true},
        {"a/**/b/**/c", "a/x/y/c", false},
        {"**b", "a/b", true},  // "**" not followed by "/" runs across components too
        {"a/**.txt", "a/b/c.txt", true},
        {"***.txt", "a/b.txt", true},
        {"*/**/?", "a/b", true},
        {"*/**/?", "a", false},
        {"a*/b", "a/c/b", false},
        {"*o**/bar", "foobar", true},  // the "*" must take "fo", not stop at the first "o"
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlobMatch(c.pattern, c.path), c.match) << c.pattern << " " << c.path;
}

TEST(GlobMatchTest, ManyDoubleStarsOnADeepPathStayFast) {
    // A backtracking matcher tries every way of sharing the folders among the "**" (about 80^12
    // here); a failing match must not.
    std::string path, pattern = "a/";
    // This path has 80 nested folders, d0/ to d79/.
    for (int i = 0; i < 80; ++i) path += "d" + std::to_string(i) + "/";
    for (int i = 0; i < 12; ++i) pattern += "**/";
    // This pattern fails only on the extension, after all the "**" have been tried.
    EXPECT_FALSE(GlobMatch(pattern + "*.txt", "a/" + path + "file.dat"));
    EXPECT_TRUE(GlobMatch(pattern + "*.dat", "a/" + path + "file.dat"));
    // Here the pattern needs a folder named x, which the path never has.
    EXPECT_FALSE(GlobMatch(pattern + "x/**/*.dat", "a/" + path + "file.dat"));
}

TEST(CodePageTest, Windows1252) {
    std::string ansi;
    // "€" is three UTF-8 bytes but one byte in this page. The expected result below shows each
    // character's single byte.
    ASSERT_TRUE(Utf8ToAnsi("Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xC2\xA9", &ansi, nullptr));  // "Grüß € ©"
    EXPECT_EQ(ansi, "Gr\xFC\xDF \x80 \xA9");
    EXPECT_EQ(AnsiToUtf8(ansi), "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xC2\xA9");
    std::string bad;
    // On failure, bad receives the character that could not be converted.
    EXPECT_FALSE(Utf8ToAnsi("\xE6\x97\xA5", &ansi, &bad));  // no code in the page
    EXPECT_EQ(bad, "\xE6\x97\xA5");
    // A lead byte with no continuation fails, whether the string ends there or another character
    // follows.
    EXPECT_FALSE(Utf8ToAnsi("\xC3", &ansi, &bad));  // cut short
    EXPECT_FALSE(Utf8ToAnsi("\xC3(", &ansi, &bad));
}

TEST(StreamTest, RoundTripsAndHostileInput) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
    const uint8_t* data = reinterpret_cast<const uint8_t*>(text.data());
    // Each method must round-trip 2000 lines of text.
    for (Compression method : {Compression::None, Compression::Zlib, Compression::Bzip2}) {
        std::vector<uint8_t> stream, out;
        std::string error;
        ASSERT_TRUE(EncodeStream(method, data, text.size(), &stream));
        // Only Bzip2 has its own method byte. Both None and Zlib streams begin with StreamZlib.
        EXPECT_EQ(stream[0], method == Compression::Bzip2 ? StreamBzip2 : StreamZlib);
        // The third argument is the size limit. Here it is the exact size of the original.
        ASSERT_TRUE(DecodeStream(stream.data(), stream.size(), text.size(), &out, &error)) << error;
        EXPECT_EQ(std::string(out.begin(), out.end()), text);

        // Cut short, over its size limit, or with another method byte: refused.
        EXPECT_FALSE(DecodeStream(stream.data(), stream.size() / 2, text.size(), &out, &error));
        // A limit one byte below the real size must be refused.
        EXPECT_FALSE(DecodeStream(stream.data(), stream.size(), text.size() - 1, &out, &error));
        // This changes the copy's method byte to 3, a value no method uses. The next pass encodes
        // a fresh stream.
        stream[0] = 3;
        EXPECT_FALSE(DecodeStream(stream.data(), stream.size(), text.size(), &out, &error));
        EXPECT_NE(error.find("unknown method 3"), std::string::npos);
    }
    // An empty file is the method byte alone.
    std::vector<uint8_t> stream, out;
    std::string error;
    // Empty input is allowed with a null pointer.
    ASSERT_TRUE(EncodeStream(Compression::Zlib, nullptr, 0, &stream));
    EXPECT_EQ(stream, std::vector<uint8_t>{StreamZlib});
    EXPECT_TRUE(DecodeStream(stream.data(), 1, 0, &out, &error));
    EXPECT_TRUE(out.empty());
}

TEST(RotSumTest, Abc) { EXPECT_EQ(RotSumUpdate(0, "abc", 3), 0x2ABu); }

TEST(FindMagicTest, SearchWindow) {
    // The magic is placed at each case's offset in a zero-filled file. FindMagic returns its
    // offset, or -1.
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
    // The buttons come in the order Back, Next, Cancel. Cancel ends 11 units from the right edge,
    // and Back's right side meets Next's left.
    std::vector<ControlRecord> buttons = DefaultButtonBar(setup, 75);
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

    Project project;
    // The layout block starts with its header. The button records follow at once, then the page
    // frames.
    std::vector<uint8_t> block = WriteSetupLayout(project, SetupPictures());
    SetupLayoutHeader header;
    memcpy(&header, block.data(), sizeof header);
    ASSERT_EQ(header.buttonBarControlCount, 3);
    EXPECT_EQ(header.buttonBarControls, sizeof(SetupLayoutHeader));
    EXPECT_EQ(header.installedKeyPath, 0u);  // no installed key
    // The page frames follow the buttons.
    EXPECT_EQ(header.pageFrames[PageWelcome], sizeof(SetupLayoutHeader) + 3 * sizeof(ControlRecord));
}

}  // namespace

namespace {

// A version resource as a linker lays it out: VS_FIXEDFILEINFO, then the Translation value.
std::vector<uint8_t> ImageWithVersion() {
    // The image starts with 64 bytes of zero filler before the fixed info. The four words are
    // copied in host byte order.
    std::vector<uint8_t> image(64, 0);
    const uint32_t fixed[4] = {0xFEEF04BD, 0x00010000, 0x00020003, 0x00040005};  // signature, 2.3.4.5
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(fixed);
    for (size_t i = 0; i < sizeof fixed; ++i) image.push_back(bytes[i]);
    // Forty zero bytes lie between the fixed info and the value name.
    image.resize(image.size() + 40, 0);
    // "Translation" is written as UTF-16 with a two-byte terminator, then padded to a 4-byte
    // boundary before the value.
    for (const char* c = "Translation"; *c; ++c) {
        image.push_back(uint8_t(*c));
        image.push_back(0);
    }
    image.push_back(0);
    image.push_back(0);
    while (image.size() % 4) image.push_back(0);
    image.push_back(0x07);  // 0x0407, code page 1252
    image.push_back(0x04);
    image.push_back(0xE4);
    image.push_back(0x04);
    return image;
}

TEST(VersionResourceTest, FileVersionAndLanguage) {
    VersionBlock version;
    ASSERT_TRUE(ReadVersionResource(ImageWithVersion(), &version));
    EXPECT_EQ(version.versionHigh, 0x00020003u);
    EXPECT_EQ(version.versionLow, 0x00040005u);
    EXPECT_EQ(version.languageId, 0x0407u);
    // One hundred zero bytes hold no signature, so no version is found.
    EXPECT_FALSE(ReadVersionResource(std::vector<uint8_t>(100, 0), &version));
}

TEST_F(BuilderTest, VersionBlockComesFromTheFileUnlessGiven) {
    std::vector<uint8_t> image = ImageWithVersion();
    Write("lib.dll", std::string(image.begin(), image.end()));
    ASSERT_EQ(Build(R"(
[[language]]
[[file]]
source = "lib.dll"
flags = ["CompareVersion"]
[[file]]
source = "lib.dll"
destination = "given.dll"
flags = ["CompareLanguage"]
version = "9.8"
[[file]]
source = "lib.dll"
destination = "plain.dll"
)")
                  .code,
              0);
    SetupContents setup;
    ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
    const std::vector<FileTableEntry>& files = setup.languages.at(0).files;
    EXPECT_EQ(files[0].version.versionHigh, 0x00020003u);
    EXPECT_EQ(files[0].version.languageId, 0x0407u);
    // "9.8" fills only the high word as 9.8. The low word is 0, and the given version replaces the
    // one read from the file.
    EXPECT_EQ(files[1].version.versionHigh, 0x00090008u);
    EXPECT_EQ(files[1].version.versionLow, 0u);
    EXPECT_FALSE(files[2].hasVersion);
    // The second record's recordSize is exactly the distance to the third, so the records follow
    // one another with no gap.
    EXPECT_EQ(files[2].offset - files[1].offset, files[1].header.recordSize);
}

}  // namespace
