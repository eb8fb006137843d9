// The default wizard look as the builder writes it: page frames for every page, controls of the
// right kinds inside their areas, the colour and window options, and the engine's reading of it.
#include <string.h>

#include <algorithm>
#include <set>

#include "builder/setup_reader.h"
#include "builder_fixture.h"

namespace {

const uint32_t WS_VISIBLE = 0x10000000, WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000;
const uint32_t WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000, WS_EX_CLIENTEDGE = 0x200;
const uint32_t ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80, ES_READONLY = 0x800;
const uint32_t kDisplayOnlyStyle = 0x50000804;  // WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY

// The page procedures find their controls by these identifiers.
struct PageIds {
    int pageType;
    std::vector<uint16_t> ids;
};
const PageIds kPageIds[] = {
    {PageWelcome, {1000, 1001, 1002, 1003}},
    {PageInformation, {1000}},
    {PageAgreement, {1000, 1001, 1002, 1003}},
    {PageFolder, {1000, 1001, 1002, 1003, 1004, 1005, 1016, 1017, 1018, 1019}},
    {PageConfirmation, {1000, 1001, 1002, 1003}},
    {PageProgress, {1000, 1001, 1008, 1009, 1010, 1011}},
    {PageFinish, {1000, 1001, 1002, 1003, 1014, 1015}},
    {PageLanguage, {1000}},  // and a radio button per language
};

// The button styles a kind may carry (BS_ type in the low four bits).
bool KindMatchesStyle(const ControlRecord& r) {
    uint32_t type = r.style & 0xF;
    switch (r.kind) {
        case ControlPushButton:
            return type == 0 || type == 1;
        case ControlCheckBox:
            return type == 2 || type == 3 || type == 5 || type == 6;
        case ControlRadioButton:
            return type == 4 || type == 9;
        case ControlGroupBox:
            return type == 7;
        case ControlStatic:
        case ControlEdit:
        case ControlProgressBar:
            return true;
        case ControlRichText:
            // Display-only: no scrolling, so the engine disables it as decoration. Input-like:
            // scrolls, takes the focus, has a client edge and options bit 0.
            if (r.options & 1)
                return (r.style & (WS_VSCROLL | WS_TABSTOP | ES_AUTOVSCROLL | ES_READONLY)) ==
                           (WS_VSCROLL | WS_TABSTOP | ES_AUTOVSCROLL | ES_READONLY) &&
                       (r.exStyle & WS_EX_CLIENTEDGE);
            return r.style == kDisplayOnlyStyle && r.exStyle == 0 && r.options == 0 &&
                   !(r.style & (WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL));
        default:
            return false;
    }
}

class LookTest : public BuilderTest {
protected:
    // Builds the project and reads the setup back; no problems expected.
    void BuildAndRead(const std::string& project) {
        CommandResult result = Build(project);
        ASSERT_EQ(result.code, 0) << result.err;
        ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup_));
        ASSERT_TRUE(setup_.problems.empty()) << setup_.problems[0];
        ASSERT_TRUE(setup_.hasLayout);
    }

    const ReadPageFrame* Frame(int pageType) {
        for (const ReadPageFrame& frame : setup_.pageFrames)
            if (frame.pageType == pageType) return &frame;
        return nullptr;
    }

    const ControlRecord* Control(int pageType, uint16_t id) {
        const ReadPageFrame* frame = Frame(pageType);
        for (const ControlRecord& r : frame->pageControls)
            if (r.id == id) return &r;
        return nullptr;
    }

    // Every control of every frame: the right kind for its style, inside its area and not empty.
    void ExpectControlsFit(const std::string& what) {
        const SetupLayoutHeader& l = setup_.layout;
        for (const ControlRecord& button : setup_.buttonBarControls) {
            EXPECT_TRUE(KindMatchesStyle(button)) << what << ": button " << button.id;
            EXPECT_GE(button.left, 0);
            EXPECT_LE(button.right, l.width);
            EXPECT_LE(button.bottom, l.buttonBarHeight);
        }
        for (const ReadPageFrame& read : setup_.pageFrames) {
            const PageFrameRecord& f = read.frame;
            struct Area {
                const char* name;
                const std::vector<ControlRecord>& controls;
                int32_t width, height;
            } areas[] = {
                {"page", read.pageControls, l.width - f.sidePanelWidth,
                 l.height - l.buttonBarHeight - f.bannerHeight},
                {"banner", read.bannerControls, l.width - f.sidePanelWidth, f.bannerHeight},
            };
            for (const Area& area : areas) {
                for (const ControlRecord& r : area.controls) {
                    std::string at = what + ", page " + std::to_string(read.pageType) + " " + area.name +
                                     " control " + std::to_string(r.id);
                    EXPECT_TRUE(KindMatchesStyle(r)) << at;
                    ControlBox box = ControlBoxOf(l, r);
                    EXPECT_GE(box.x, 0) << at;
                    EXPECT_GE(box.y, 0) << at;
                    EXPECT_GT(box.width, 0) << at;
                    EXPECT_GT(box.height, 0) << at;
                    EXPECT_LE(box.x + box.width, area.width) << at;
                    EXPECT_LE(box.y + box.height, area.height) << at;
                }
            }
        }
    }

    SetupContents setup_;
};

TEST_F(LookTest, EveryPageKindHasItsControlsInsideItsAreas) {
    struct Case {
        const char* what;
        const char* setup;
        int languages;
    } cases[] = {
        {"default size", "", 1},
        {"larger window", "width = 640\nheight = 480\n", 3},
        {"sixteen languages", "", 16},
        {"small font and low button bar", "font_size = 7\nbutton_bar_height = 40\n", 2},
    };
    for (const Case& c : cases) {
        std::string project = std::string("[setup]\n") + c.setup;
        for (int k = 0; k < c.languages; ++k)
            project += "[[language]]\nname = \"L" + std::to_string(k) + "\"\n";
        BuildAndRead(project);
        ExpectControlsFit(c.what);

        // The page kinds 0 to 6 and 10 have frames, and each has the controls its page looks for.
        for (const PageIds& page : kPageIds) {
            const ReadPageFrame* frame = Frame(page.pageType);
            ASSERT_NE(frame, nullptr) << c.what << ", page " << page.pageType;
            for (uint16_t id : page.ids)
                EXPECT_NE(Control(page.pageType, id), nullptr)
                    << c.what << ", page " << page.pageType << " id " << id;
            bool inner = page.pageType != PageWelcome && page.pageType != PageFinish;
            std::vector<uint16_t> banner;
            for (const ControlRecord& r : frame->bannerControls) banner.push_back(r.id);
            std::vector<uint16_t> expected;
            if (inner) expected = {1046, 1047};
            EXPECT_EQ(banner, expected) << c.what;
        }
        // One radio button per language on the language page, the first starting the group.
        for (int k = 0; k < c.languages; ++k) {
            const ControlRecord* radio = Control(PageLanguage, uint16_t(1021 + k));
            ASSERT_NE(radio, nullptr) << c.what << ", language " << k;
            EXPECT_EQ(radio->kind, ControlRadioButton);
            EXPECT_EQ((radio->style & WS_GROUP) != 0, k == 0) << c.what << ", language " << k;
        }
        EXPECT_EQ(Control(PageLanguage, uint16_t(1021 + c.languages)), nullptr) << c.what;
    }
}

TEST_F(LookTest, PagesAndStripsOfTheStandardWizard) {
    BuildAndRead("[[language]]\n");
    const SetupLayoutHeader& l = setup_.layout;
    EXPECT_EQ(l.frameFlags & FrameButtonBarEtchedLine, uint32_t(FrameButtonBarEtchedLine));
    EXPECT_EQ(l.buttonBarColour, kDefaultColour);

    // Welcome and finish: a 164-pixel side panel with the side picture and an etched edge, white.
    for (int page : {PageWelcome, PageFinish}) {
        const PageFrameRecord& f = Frame(page)->frame;
        EXPECT_EQ(f.sidePanelWidth, 164);
        EXPECT_EQ(f.sidePanelPicture, 1u);
        EXPECT_EQ(f.bannerHeight, 0);
        EXPECT_EQ(f.flags, 0x10u);
        EXPECT_EQ(f.pageColour, 0x00FFFFFFu);
    }
    // Inner pages: a white 58-pixel banner with an etched bottom line and the banner picture
    // right-aligned and centred vertically; its texts end before the picture.
    for (int page :
         {PageInformation, PageAgreement, PageFolder, PageConfirmation, PageProgress, PageLanguage}) {
        const ReadPageFrame& read = *Frame(page);
        EXPECT_EQ(read.frame.sidePanelWidth, 0);
        EXPECT_EQ(read.frame.bannerHeight, 58);
        EXPECT_EQ(read.frame.bannerPicture, 2u);
        EXPECT_EQ(read.frame.flags, 0x100u | 0x200u | 0x800u);
        EXPECT_EQ(read.frame.bannerColour, 0x00FFFFFFu);
        EXPECT_EQ(read.frame.pageColour, kDefaultColour);
        const ControlRecord& title = read.bannerControls[0];
        const ControlRecord& subtitle = read.bannerControls[1];
        EXPECT_EQ(title.left, 16);
        EXPECT_EQ(title.top, 8);
        EXPECT_EQ(subtitle.left, 24);
        EXPECT_EQ(subtitle.top, 26);
        EXPECT_LE(title.right, l.width - 55 - 1);  // the picture's margin is (58 - 55) / 2
    }
    // The pictures: 164 x 300 (the side panel's height) and 55 x 55.
    ASSERT_EQ(setup_.pictures.size(), 2u);
    EXPECT_EQ(setup_.pictures[0].info.width, 164);
    EXPECT_EQ(setup_.pictures[0].info.height, l.height - l.buttonBarHeight);
    EXPECT_EQ(setup_.pictures[1].info.width, 55);
    EXPECT_EQ(setup_.pictures[1].info.height, 55);

    // Controls with a role: the large information box, the agreement's radio group, the
    // progress bar and its group box, and the finish page's hidden button and check box.
    EXPECT_EQ(Control(PageInformation, 1000)->options, 1u);
    EXPECT_EQ(Control(PageAgreement, 1000)->options, 0u);
    EXPECT_EQ(Control(PageAgreement, 1001)->options, 1u);
    EXPECT_TRUE(Control(PageAgreement, 1002)->style & WS_GROUP);
    EXPECT_FALSE(Control(PageAgreement, 1003)->style & WS_GROUP);
    EXPECT_EQ(Control(PageFolder, 1004)->kind, ControlEdit);
    EXPECT_EQ(Control(PageFolder, 1004)->exStyle, WS_EX_CLIENTEDGE);
    EXPECT_EQ(Control(PageFolder, 1005)->kind, ControlPushButton);
    EXPECT_EQ(Control(PageProgress, 1009)->kind, ControlProgressBar);
    const ControlRecord* group = Control(PageProgress, 1011);
    EXPECT_EQ(group->kind, ControlGroupBox);
    for (uint16_t id : {1000, 1008, 1009, 1010}) {
        const ControlRecord* inside = Control(PageProgress, id);
        EXPECT_GT(inside->left, group->left) << id;
        EXPECT_LT(inside->right, group->right) << id;
        EXPECT_GT(inside->top, group->top) << id;
        EXPECT_LT(inside->bottom, group->bottom) << id;
    }
    EXPECT_EQ(Control(PageFinish, 1014)->kind, ControlPushButton);
    EXPECT_EQ(Control(PageFinish, 1015)->kind, ControlCheckBox);
    EXPECT_FALSE(Control(PageFinish, 1014)->style & WS_VISIBLE);  // the engine shows them when they apply
    EXPECT_FALSE(Control(PageFinish, 1015)->style & WS_VISIBLE);
}

TEST(ControlBoxTest, FillPageRecordAsTheEngineComputesIt) {
    SetupLayoutHeader layout = {};
    layout.width = 490;
    layout.height = 348;
    layout.buttonBarHeight = 48;
    ControlRecord fill = {};
    fill.left = 8;
    fill.top = 8;
    fill.right = kFillPageRight;
    fill.bottom = 0;
    ControlBox box = ControlBoxOf(layout, fill);
    EXPECT_EQ(box.x, 8);
    EXPECT_EQ(box.y, 8);
    EXPECT_EQ(box.width, 474);
    EXPECT_EQ(box.height, 290);
    ControlRecord plain = {};
    plain.left = 10;
    plain.top = 20;
    plain.right = 110;
    plain.bottom = 45;
    box = ControlBoxOf(layout, plain);
    EXPECT_EQ(box.width, 100);
    EXPECT_EQ(box.height, 25);
}

TEST_F(LookTest, EveryOffsetStaysInsideTheBlock) {
    // Read straight from the block: frames and their control runs end inside it.
    BuildAndRead("[setup]\ncompression = \"none\"\ninstalled_key = { path = 'Software\\X' }\n[[language]]\n");
    const ReadBlockInfo* layoutBlock = nullptr;
    for (const ReadBlockInfo& block : setup_.blocks)
        if (block.header.id == BlockSetupLayout) layoutBlock = &block;
    ASSERT_NE(layoutBlock, nullptr);
    const std::vector<uint8_t>& value = layoutBlock->value;
    SetupLayoutHeader header;
    memcpy(&header, value.data(), sizeof header);
    EXPECT_LE(header.buttonBarControls + 3 * sizeof(ControlRecord), value.size());
    EXPECT_LT(header.installedKeyPath, value.size());
    EXPECT_EQ(value.back(), 0);  // the strings come last, NUL-terminated
    for (int n = 0; n < kPageFrameSlots; ++n) {
        if (!header.pageFrames[n]) continue;
        PageFrameRecord frame;
        ASSERT_LE(header.pageFrames[n] + sizeof frame, value.size()) << n;
        memcpy(&frame, value.data() + header.pageFrames[n], sizeof frame);
        EXPECT_LE(header.pageFrames[n] + frame.pageControls + frame.pageControlCount * sizeof(ControlRecord),
                  value.size())
            << n;
        if (frame.bannerControlCount)
            EXPECT_LE(header.pageFrames[n] + frame.bannerControls +
                          frame.bannerControlCount * sizeof(ControlRecord),
                      value.size())
                << n;
    }
}

TEST_F(LookTest, APageWithoutAFrameIsReported) {
    // Every page a sequence or the preset names has a frame; the reader reports one that has not,
    // as the engine refuses such a setup.
    BuildAndRead(
        "[setup]\ncompression = \"none\"\n[[language]]\npages = [\"language\", \"welcome\", \"information\", "
        "\"agreement\", \"folder\", \"confirmation\", \"progress\", \"finish\"]\n");
    const ReadBlockInfo* layoutBlock = &setup_.blocks.at(0);
    ASSERT_EQ(layoutBlock->header.id, BlockSetupLayout);
    std::vector<uint8_t> bytes = setup_.bytes;
    uint32_t slot = layoutBlock->offset + sizeof(DataBlockHeader) + offsetof(SetupLayoutHeader, pageFrames) +
                    4 * PageFolder;
    memset(bytes.data() + slot, 0, 4);
    WriteBytes("damaged.exe", bytes);
    SetupContents damaged;
    ASSERT_TRUE(ReadSetupFile(Path("damaged.exe"), &damaged));
    ASSERT_EQ(damaged.problems.size(), 1u);
    EXPECT_EQ(damaged.problems[0], "language 0: page folder has no page frame");

    // The preset page alone counts when there is one.
    BuildAndRead(
        "[setup]\ncompression = \"none\"\npreset = { page = \"folder\" }\n[[language]]\npages = "
        "[\"welcome\"]\n");
    bytes = setup_.bytes;
    memset(bytes.data() + slot, 0, 4);
    WriteBytes("damaged.exe", bytes);
    ASSERT_TRUE(ReadSetupFile(Path("damaged.exe"), &damaged));
    ASSERT_EQ(damaged.problems.size(), 1u);
    EXPECT_EQ(damaged.problems[0], "the StartPreset's page folder has no page frame");
}

TEST_F(LookTest, ColourAndWindowOptions) {
    BuildAndRead(R"(
[setup]
full_screen = true
gradient = true
start_maximized = true
captioned_background = true
background_colour = "#102030"
gradient_end_colour = "#000000"
button_bar_line = false
button_bar_colour = "#E0E0E0"
banner_colour = "#FFF8E8"
banner_text_colour = "#800000"
side_panel_colour = "default"
page_colour = "#F8F8F8"
page_text_colour = "#202020"
edit_colour = "#FFFFF0"
page_title_in_caption = true
[[language]]
[[language]]
name = "Second"
)");
    const SetupLayoutHeader& l = setup_.layout;
    EXPECT_EQ(l.flags,
              uint32_t(LayoutFullScreen | LayoutGradient | LayoutStartMaximized | LayoutCaptionedBackground));
    EXPECT_EQ(l.backgroundColour, 0x00302010u);  // COLORREF: 0x00BBGGRR
    EXPECT_EQ(l.gradientEndColour, 0u);
    EXPECT_EQ(l.frameFlags & FrameButtonBarEtchedLine, 0u);
    EXPECT_EQ(l.buttonBarColour, 0x00E0E0E0u);
    for (const ReadPageFrame& read : setup_.pageFrames) {
        const PageFrameRecord& f = read.frame;
        EXPECT_EQ(f.bannerColour, 0x00E8F8FFu) << read.pageType;
        EXPECT_EQ(f.bannerTextColour, 0x00000080u) << read.pageType;
        EXPECT_EQ(f.sidePanelColour, kDefaultColour) << read.pageType;
        EXPECT_EQ(f.pageColour, 0x00F8F8F8u) << read.pageType;  // every page, the welcome page too
        EXPECT_EQ(f.pageTextColour, 0x00202020u) << read.pageType;
        EXPECT_EQ(f.editColour, 0x00F0FFFFu) << read.pageType;
    }
    for (const ReadLanguage& language : setup_.languages)
        EXPECT_EQ(language.header.packFlags2 & PageTitleInCaption, uint32_t(PageTitleInCaption));
}

TEST_F(LookTest, SidePanelTakesTheWidthOfTheProjectsPicture) {
    // A 24-bit BMP of 120 x 10: the side panel becomes 120 wide; the welcome texts follow it.
    std::vector<uint8_t> bmp(54 + 360 * 10, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    uint32_t fields[] = {54, 40, 120, 10};
    memcpy(&bmp[10], &fields[0], 4);
    memcpy(&bmp[14], &fields[1], 4);
    memcpy(&bmp[18], &fields[2], 4);
    memcpy(&bmp[22], &fields[3], 4);
    bmp[26] = 1;
    bmp[28] = 24;
    Write("side.bmp", std::string(bmp.begin(), bmp.end()));
    BuildAndRead("[setup]\nside_picture = \"side.bmp\"\n[[language]]\n");
    EXPECT_EQ(Frame(PageWelcome)->frame.sidePanelWidth, 120);
    EXPECT_EQ(Control(PageWelcome, 1000)->right, setup_.layout.width - 120 - 16);
    ExpectControlsFit("narrow side picture");
}

}  // namespace
