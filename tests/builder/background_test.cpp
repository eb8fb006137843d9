// The full-screen background as the builder writes it: the pictures per screen size with their
// table, the placement, the title and its style; what inspect shows of them; and the mistakes.
#include <string.h>

#include "builder/picture_files.h"
#include "builder/setup_reader.h"
#include "builder_fixture.h"

namespace {

// A 24-bit BMP file of one colour (0xRRGGBB).
std::string Bmp(int width, int height, uint32_t rgb) {
    // Builds the DIB with each of the width × height pixels set to rgb.
    std::vector<uint8_t> dib =
        Dib24FromPixels(width, height, std::vector<uint32_t>(size_t(width) * height, rgb));
    std::string file = "BM";
    // After "BM" come three 32-bit fields in host byte order: the file size (2 + 12 header bytes,
    // so 14 + dib.size()), one 0 covering both reserved words, and the offset 54 of the pixel
    // bits. The test reads these back at bytes 2 and 10.
    uint32_t fields[3] = {uint32_t(14 + dib.size()), 0, 54};
    file.append(reinterpret_cast<const char*>(fields), sizeof fields);
    file.append(dib.begin(), dib.end());
    return file;
}

// Each test gets a 40 × 30 blue picture and a 64 × 48 green one, so the sizes read back tell which
// file a block came from.
class BackgroundTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        Write("art/small.bmp", Bmp(40, 30, 0x0000FF));
        Write("art/large.bmp", Bmp(64, 48, 0x00FF00));
    }

    // Each build puts setupLines between a [setup] section with full_screen on and one
    // [[language]] table. A failed fatal assertion returns only from this helper. problems[0] is
    // streamed only when that assertion fails, so it is read only when the list is not empty.
    void BuildAndRead(const std::string& setupLines) {
        CommandResult result = Build("[setup]\nfull_screen = true\n" + setupLines + "[[language]]\n");
        ASSERT_EQ(result.code, 0) << result.err;
        ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup_));
        ASSERT_TRUE(setup_.problems.empty()) << setup_.problems[0];
    }

    // Pointers into setup_.blocks for every block with this id, in the order setup_.blocks holds
    // them.
    std::vector<const ReadBlockInfo*> Blocks(uint16_t id) {
        std::vector<const ReadBlockInfo*> found;
        for (const ReadBlockInfo& block : setup_.blocks)
            if (block.header.id == id) found.push_back(&block);
        return found;
    }

    SetupContents setup_;
};

TEST_F(BackgroundTest, PicturesPerScreenSizeFollowTheirTable) {
    BuildAndRead(
        "background_pictures = [{ width = 800, height = 600, picture = 'art/small.bmp' },\n"
        "                       { width = 1024, height = 768, picture = 'art/large.bmp' }]\n");
    // screenVariants hold the table's screen sizes (800 × 600, 1024 × 768), while
    // backgroundPictures hold the pictures' own sizes (40 and 64 wide).
    ASSERT_EQ(setup_.screenVariants.size(), 2u);
    EXPECT_EQ(setup_.screenVariants[0].width, 800);
    EXPECT_EQ(setup_.screenVariants[1].height, 768);
    ASSERT_EQ(setup_.backgroundPictures.size(), 2u);
    EXPECT_EQ(setup_.backgroundPictures[0].width, 40);
    EXPECT_EQ(setup_.backgroundPictures[1].width, 64);
    // The engine reads the table first and counts the picture blocks after it.
    std::vector<const ReadBlockInfo*> table = Blocks(BlockScreenVariantTable),
                                      pictures = Blocks(BlockBackgroundPicture);
    ASSERT_EQ(table.size(), 1u);
    ASSERT_EQ(pictures.size(), 2u);
    // Only the table is compared against the first picture; the order of the pictures is shown by
    // their widths above.
    EXPECT_LT(table[0]->offset, pictures[0]->offset);
    // Each picture is a bitmap file: "BM", its size, and where its pixel bits start.
    const std::vector<uint8_t>& value = pictures[1]->value;
    ASSERT_GE(value.size(), 54u);
    EXPECT_EQ(value[0], 'B');
    EXPECT_EQ(value[1], 'M');
    uint32_t fileSize, bitsAt;
    // Bytes 2 and 10 hold the size and pixel-offset fields that Bmp wrote; memcpy reads them
    // without an aligned uint32_t access.
    memcpy(&fileSize, &value[2], 4);
    memcpy(&bitsAt, &value[10], 4);
    EXPECT_EQ(fileSize, value.size());
    EXPECT_EQ(bitsAt, 54u);
    DibInfo info;
    // Past the 14-byte file header the value is the DIB itself, and any pixel of the all-green
    // picture gives 0x00FF00.
    ASSERT_TRUE(ParseDib(value.data() + 14, value.size() - 14, &info));
    EXPECT_EQ(DibPixel(value.data() + 14, info, 3, 3), 0x00FF00u);
    // Without a title there is neither title block.
    EXPECT_TRUE(Blocks(BlockBackgroundTitle).empty());
    EXPECT_TRUE(Blocks(BlockBackgroundTitleStyle).empty());
}

// With background_picture alone, the single screen variant takes the picture's own size, 40 × 30.
TEST_F(BackgroundTest, OnePictureIsShownOnEveryScreen) {
    BuildAndRead("background_picture = 'art/small.bmp'\n");
    ASSERT_EQ(setup_.screenVariants.size(), 1u);  // the only entry is always chosen
    EXPECT_EQ(setup_.screenVariants[0].width, 40);
    EXPECT_EQ(setup_.screenVariants[0].height, 30);
    EXPECT_EQ(setup_.backgroundPictures.size(), 1u);
}

TEST_F(BackgroundTest, PlacementWords) {
    // Only the placement bits are compared, so LayoutFullScreen and other layout bits do not
    // disturb the expected values.
    const uint32_t kAll = LayoutPictureStretch | LayoutPictureTile | LayoutPictureCentreX |
                          LayoutPictureRight | LayoutPictureCentreY | LayoutPictureBottom;
    struct Case {
        const char* placement;  // nullptr: not given
        uint32_t bits;
    } cases[] = {
        {nullptr, LayoutPictureCentreX | LayoutPictureCentreY},
        {"stretch", LayoutPictureStretch},
        {"tile", LayoutPictureTile},
        {"centre", LayoutPictureCentreX | LayoutPictureCentreY},
        {"center", LayoutPictureCentreX | LayoutPictureCentreY},
        {"left top", 0},
        {"right", LayoutPictureRight},
        {"bottom", LayoutPictureBottom},
        {"right bottom", LayoutPictureRight | LayoutPictureBottom},
        {"centre bottom", LayoutPictureCentreX | LayoutPictureBottom},
        {"left center", LayoutPictureCentreY},
    };
    // Left and top set no bit, so "left top" gives 0 and "left center" leaves only vertical
    // centring; with no word both centre bits are set. Each pass rewrites project.toml and
    // setup.exe.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement ? c.placement : "(default)");
        std::string lines = "background_picture = 'art/small.bmp'\n";
        if (c.placement) lines += std::string("background_placement = \"") + c.placement + "\"\n";
        BuildAndRead(lines);
        EXPECT_EQ(setup_.layout.flags & kAll, c.bits);
        EXPECT_TRUE(setup_.layout.flags & LayoutFullScreen);
    }
    // Without a picture no placement bit is set.
    BuildAndRead("gradient = true\n");
    // This build has gradient = true and no picture, and no placement bit may be set.
    EXPECT_EQ(setup_.layout.flags & kAll, 0u);
}

TEST_F(BackgroundTest, TitleAndItsStyle) {
    // The project text is UTF-8, so é arrives as the two bytes C3 A9 and is read back as the one
    // byte E9.
    BuildAndRead("background_title = \"Caf\xC3\xA9 Setup\"\n");
    ASSERT_TRUE(setup_.hasBackgroundTitle);
    EXPECT_EQ(setup_.backgroundTitle, "Caf\xE9 Setup");  // in the install data's code page
    ASSERT_TRUE(setup_.hasTitleStyle);
    const BackgroundTitleStyle& defaults = setup_.titleStyle;
    EXPECT_EQ(defaults.textColour, 0xFFFFFFu);
    EXPECT_EQ(defaults.shadowColour, 0u);
    EXPECT_EQ(defaults.rightAlign, 0u);
    EXPECT_STREQ(defaults.font.faceName, "Arial");
    // 28 × 96 / 72 = 37.33, which is stored as 37 with a minus sign.
    EXPECT_EQ(defaults.font.height, -37);  // 28 points at 96 dots per inch
    EXPECT_EQ(defaults.font.weight, 700);
    ASSERT_EQ(Blocks(BlockBackgroundTitle).size(), 1u);
    // The title block ends with its terminating zero.
    EXPECT_EQ(Blocks(BlockBackgroundTitle)[0]->value.back(), 0);  // NUL-terminated

    // Every style key at once; size 12 gives 12 × 96 / 72 = 16, hence -16 below.
    BuildAndRead(
        "background_title = \"T\"\nbackground_title_font = \"Georgia\"\nbackground_title_size = 12\n"
        "background_title_weight = 400\nbackground_title_italic = true\nbackground_title_colour = "
        "\"#102030\"\n"
        "background_title_shadow_colour = \"#405060\"\nbackground_title_align = \"right\"\n");
    const BackgroundTitleStyle& style = setup_.titleStyle;
    // "#102030" means red 0x10, green 0x20, blue 0x30, which read as 0x00BBGGRR give 0x302010.
    EXPECT_EQ(style.textColour, 0x302010u);  // COLORREF: red in the low byte
    EXPECT_EQ(style.shadowColour, 0x605040u);
    EXPECT_EQ(style.rightAlign, 1u);
    EXPECT_STREQ(style.font.faceName, "Georgia");
    EXPECT_EQ(style.font.height, -16);
    EXPECT_EQ(style.font.weight, 400);
    EXPECT_EQ(style.font.italic, 1);
}

// The text output shows the placement in hex (0x0040) and the JSON shows the same number in
// decimal (64).
TEST_F(BackgroundTest, InspectShowsTheBackground) {
    BuildAndRead(
        "background_pictures = [{ width = 800, height = 600, picture = 'art/small.bmp' }]\n"
        "background_placement = \"tile\"\nbackground_title = \"Hello\"\nbackground_title_align = "
        "\"right\"\n");
    CommandResult text = Run({"inspect", Path("setup.exe")});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_NE(text.out.find("background: placement 0x0040"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("picture 0 for 800 x 600 screens: 40 x 30, 24 bits per pixel"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("title: Hello"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("right-aligned"), std::string::npos) << text.out;
    CommandResult json = Run({"inspect", Path("setup.exe"), "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    // The JSON is matched as one substring, so its key order and the lack of spaces are checked
    // too.
    EXPECT_NE(json.out.find("\"background\":{\"placement\":64,\"pictures\":[{\"screen_width\":800,"
                            "\"screen_height\":600,\"width\":40,\"height\":30,\"bit_count\":24}],"
                            "\"title\":\"Hello\""),
              std::string::npos)
        << json.out;
}

TEST_F(BackgroundTest, Mistakes) {
    struct Case {
        const char* project;
        // With two conflicting keys, the line of the second one.
        int line;
        const char* message;
    } cases[] = {
        {"[setup]\nbackground_picture = 'art/small.bmp'\n", 2,
         "'background_picture' needs 'full_screen = true'"},
        {"[setup]\nfull_screen = true\nbackground_picture = 'art/small.bmp'\nbackground_pictures = "
         "[{ width = 1, height = 1, picture = 'art/small.bmp' }]\n",
         4, "give either 'background_picture' or 'background_pictures'"},
        {"[setup]\nfull_screen = true\nbackground_picture = 'art/missing.bmp'\n", 3,
         "background_picture 'art/missing.bmp'"},
        {"[setup]\nfull_screen = true\nbackground_pictures = [{ width = 800, picture = 'art/small.bmp' }]\n",
         3, "a background picture needs 'width', 'height' and 'picture'"},
        {"[setup]\nfull_screen = true\nbackground_pictures = [{ width = 0, height = 600, picture = "
         "'art/small.bmp' "
         "}]\n",
         3, "'width' must be from 1 to 100000"},
        {"[setup]\nfull_screen = true\nbackground_pictures = 'art/small.bmp'\n", 3,
         "'background_pictures' must be a list of { width, height, picture } tables"},
        {"[setup]\nfull_screen = true\nbackground_picture = 'art/small.bmp'\nbackground_placement = "
         "\"middle\"\n",
         4, "'background_placement' must be \"stretch\", \"tile\", \"centre\""},
        {"[setup]\nfull_screen = true\nbackground_picture = 'art/small.bmp'\nbackground_placement = \"top "
         "left\"\n",
         4, "'background_placement' must be"},
        {"[setup]\nfull_screen = true\nbackground_title_colour = \"#FFFFFF\"\n", 3,
         "'background_title_colour' needs 'background_title'"},
        {"[setup]\nfull_screen = true\nbackground_title = \"T\"\nbackground_title_align = \"centre\"\n", 4,
         "'background_title_align' must be \"left\" or \"right\""},
        {"[setup]\nfull_screen = true\nbackground_title = \"T\"\nbackground_title_font = "
         "\"A font name far longer than thirty-one\"\n",
         4, "font name is longer than 31 characters"},
    };
    // Nothing is put in front of these projects: each brings its own [setup]. This lets the first
    // case leave full_screen out. "top left" is refused although "left top" is accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project);
        CommandResult result = Build(std::string(c.project) + "[[language]]\n");
        EXPECT_EQ(result.code, 1);
        EXPECT_NE(result.err.find(Path("project.toml") + ":" + std::to_string(c.line) + ":"),
                  std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

}  // namespace
