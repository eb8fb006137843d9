#include "builder/default_look.h"

#include "builder/codepage.h"

#include "builder/default_pictures.h"
#include "builder/picture_files.h"

namespace {

// Window styles, as Windows defines them.
const uint32_t WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_CLIPSIBLINGS = 0x04000000;
const uint32_t WS_VSCROLL = 0x00200000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000;
const uint32_t WS_EX_CLIENTEDGE = 0x00000200;
const uint32_t ES_MULTILINE = 0x4, ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80, ES_READONLY = 0x800;
const uint32_t SS_RIGHT = 0x2, SS_LEFTNOWORDWRAP = 0xC, SS_NOPREFIX = 0x80;
const uint32_t BS_DEFPUSHBUTTON = 0x1, BS_AUTOCHECKBOX = 0x3, BS_GROUPBOX = 0x7, BS_AUTORADIOBUTTON = 0x9;
const uint32_t PBS_SMOOTH = 0x1;

const uint32_t kInputLike = 0x1;  // ControlRecord options bit 0

// PageFrame flags (format/install_data.h).
const uint32_t kSidePanelEdge = FrameSideEdge;
const uint32_t kBannerEdge = FrameBannerEdge;
const uint32_t kBannerPictureCentredVertically = FrameBannerCentred;
const uint32_t kBannerPictureRight = FrameBannerRight;

const uint32_t kWhite = 0x00FFFFFF;
const uint32_t kDialogColour = 0x00F0F0F0;  // what Windows and Wine usually show as COLOR_BTNFACE

const uint16_t kBackButtonId = 1045, kNextButtonId = 1, kCancelButtonId = 2;
const uint16_t kBannerTitleId = 1046, kBannerSubtitleId = 1047;
const uint16_t kFirstLanguageId = 1021;
const int32_t kButtonWidth = 75, kButtonHeight = 23, kButtonMargin = 11;
const int32_t kButtonBorder = 3;    // pixels a push button's frame takes on each side of its caption
const int32_t kCaptionPadding = 8;  // pixels a widened button keeps free on each side of its caption

// What a control is, and so its kind, styles and options.
enum class Look {
    DisplayText,  // rich text that only shows text: no scrolling, so the engine disables it
    InputText,    // rich text that scrolls, takes the focus and the edit colour
    Label,        // plain text
    LineLabel,    // plain text on one line (a file name)
    RightLabel,   // plain text, right-aligned
    Edit,
    Button,
    HiddenButton,    // shown by the engine when needed
    HiddenCheckBox,  // likewise
    FirstRadio,      // starts a group of radio buttons
    Radio,
    GroupBox,  // drawn below the controls it surrounds
    ProgressBar,
};

struct LookStyle {
    Look look;
    uint16_t kind;
    uint32_t style, exStyle, options;
};

const uint32_t kChild = WS_CHILD | WS_VISIBLE;
const LookStyle kLookStyles[] = {
    {Look::DisplayText, ControlRichText, kChild | ES_MULTILINE | ES_READONLY, 0, 0},
    {Look::InputText, ControlRichText,
     kChild | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, WS_EX_CLIENTEDGE,
     kInputLike},
    {Look::Label, ControlStatic, kChild | SS_NOPREFIX, 0, 0},
    {Look::LineLabel, ControlStatic, kChild | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 0},
    {Look::RightLabel, ControlStatic, kChild | SS_RIGHT | SS_NOPREFIX, 0, 0},
    {Look::Edit, ControlEdit, kChild | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 0},
    {Look::Button, ControlPushButton, kChild | WS_TABSTOP, 0, 0},
    {Look::HiddenButton, ControlPushButton, WS_CHILD | WS_TABSTOP, 0, 0},
    {Look::HiddenCheckBox, ControlCheckBox, WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0},
    {Look::FirstRadio, ControlRadioButton, kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 0},
    {Look::Radio, ControlRadioButton, kChild | BS_AUTORADIOBUTTON, 0, 0},
    {Look::GroupBox, ControlGroupBox, kChild | WS_CLIPSIBLINGS | BS_GROUPBOX, 0, 0},
    {Look::ProgressBar, ControlProgressBar, kChild | PBS_SMOOTH, 0, 0},
};

// Where a control sits in its area: a coordinate of 0 or more counts from the area's left or
// top edge, a negative one from its right or bottom edge. So the look follows the window's size.
struct Place {
    int32_t left, top, right, bottom;
};

struct ControlRow {
    uint16_t id;
    Look look;
    Place place;
};

// Welcome page (0), beside the side panel: a large title, then the texts.
const ControlRow kWelcomeControls[] = {
    {1000, Look::DisplayText, {16, 16, -16, 64}},
    {1001, Look::DisplayText, {16, 72, -16, 180}},
    {1002, Look::DisplayText, {16, 188, -16, 236}},
    {1003, Look::DisplayText, {16, 244, -16, -12}},
};

// Information page (1): the information in one large scrolling box.
const ControlRow kInformationControls[] = {
    {1000, Look::InputText, {16, 12, -16, -12}},
};

// Agreement page (2): an introduction, the terms, accept and decline.
const ControlRow kAgreementControls[] = {
    {1000, Look::DisplayText, {16, 10, -16, 38}},
    {1001, Look::InputText, {16, 42, -16, -52}},
    {1002, Look::FirstRadio, {16, -46, -16, -30}},
    {1003, Look::Radio, {16, -26, -16, -10}},
};

// Folder page (3): the folder with its browse button, the texts, and the disk space at the bottom.
const ControlRow kFolderControls[] = {
    {1000, Look::DisplayText, {16, 10, -16, 50}},   {1004, Look::Edit, {16, 58, -56, 79}},
    {1005, Look::Button, {-48, 57, -16, 80}},       {1001, Look::DisplayText, {16, 92, -16, 120}},
    {1002, Look::DisplayText, {16, 124, -16, 152}}, {1003, Look::DisplayText, {16, 156, -16, 184}},
    {1017, Look::Label, {16, -42, 180, -26}},       {1016, Look::Label, {184, -42, -16, -26}},
    {1018, Look::Label, {16, -22, 180, -6}},        {1019, Look::Label, {184, -22, -16, -6}},
};

// Confirmation page (4).
const ControlRow kConfirmationControls[] = {
    {1000, Look::DisplayText, {16, 10, -16, 40}},
    {1001, Look::DisplayText, {16, 48, -16, 96}},
    {1002, Look::DisplayText, {16, 104, -16, 136}},
    {1003, Look::DisplayText, {16, 144, -16, -12}},
};

// Progress page (5): label, file, bar and percentage inside a group box, then a text.
const ControlRow kProgressControls[] = {
    {1000, Look::Label, {28, 28, -28, 44}},       {1008, Look::LineLabel, {28, 46, -28, 62}},
    {1009, Look::ProgressBar, {28, 70, -84, 88}}, {1010, Look::RightLabel, {-80, 71, -28, 87}},
    {1011, Look::GroupBox, {16, 10, -16, 100}},   {1001, Look::DisplayText, {16, 112, -16, 160}},
};

// Finish page (6), beside the side panel: the title, the texts, and the view button and launch
// check box that the engine shows when they apply.
const ControlRow kFinishControls[] = {
    {1000, Look::DisplayText, {16, 16, -16, 64}},    {1001, Look::DisplayText, {16, 72, -16, 130}},
    {1002, Look::DisplayText, {16, 134, -16, 170}},  {1003, Look::DisplayText, {16, 174, -16, 196}},
    {1014, Look::HiddenButton, {16, 206, 176, 229}}, {1015, Look::HiddenCheckBox, {16, 240, -16, 258}},
};

// Language page (10): the text; the radio buttons follow, one per language.
const ControlRow kLanguageControls[] = {
    {1000, Look::DisplayText, {16, 10, -16, 40}},
};
const int32_t kLanguageTop = 48, kLanguageRowHeight = 20, kLanguageColumnGap = 8;

struct PageRows {
    uint8_t pageType;
    bool exterior;  // side panel, no banner
    const ControlRow* rows;
    size_t count;
};

template <size_t N>
constexpr PageRows Page(uint8_t pageType, bool exterior, const ControlRow (&rows)[N]) {
    return PageRows{pageType, exterior, rows, N};
}

const PageRows kPages[] = {
    Page(PageWelcome, true, kWelcomeControls),
    Page(PageInformation, false, kInformationControls),
    Page(PageAgreement, false, kAgreementControls),
    Page(PageFolder, false, kFolderControls),
    Page(PageConfirmation, false, kConfirmationControls),
    Page(PageProgress, false, kProgressControls),
    Page(PageFinish, true, kFinishControls),
    Page(PageLanguage, false, kLanguageControls),
};

int32_t Edge(int32_t value, int32_t extent) { return value >= 0 ? value : extent + value; }

ControlRecord Control(uint16_t id, Look look, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    ControlRecord record = {};
    for (const LookStyle& style : kLookStyles) {
        if (style.look != look) continue;
        record.kind = style.kind;
        record.style = style.style;
        record.exStyle = style.exStyle;
        record.options = style.options;
    }
    record.id = id;
    record.left = left;
    record.top = top;
    // A window too small for a place keeps empty controls rather than inverted ones.
    record.right = right > left ? right : left;
    record.bottom = bottom > top ? bottom : top;
    return record;
}

ControlRecord Placed(const ControlRow& row, int32_t width, int32_t height) {
    return Control(row.id, row.look, Edge(row.place.left, width), Edge(row.place.top, height),
                   Edge(row.place.right, width), Edge(row.place.bottom, height));
}

bool PictureSize(const std::vector<uint8_t>& dib, DibInfo* info) {
    return !dib.empty() && ParseDib(dib.data(), dib.size(), info);
}

// One radio button per language, in columns when they do not fit below each other.
void AddLanguageButtons(int languageCount, int32_t width, int32_t height,
                        std::vector<ControlRecord>* controls) {
    int32_t rows = (height - kLanguageTop - 8) / kLanguageRowHeight;
    if (rows < 1) rows = 1;
    int32_t columns = (languageCount + rows - 1) / rows;
    if (columns < 1) columns = 1;
    int32_t columnWidth = (width - 32 - (columns - 1) * kLanguageColumnGap) / columns;
    for (int i = 0; i < languageCount && i < kMaxLanguages; ++i) {
        int32_t left = 16 + (i / rows) * (columnWidth + kLanguageColumnGap);
        int32_t top = kLanguageTop + (i % rows) * kLanguageRowHeight;
        controls->push_back(Control(uint16_t(kFirstLanguageId + i), i == 0 ? Look::FirstRadio : Look::Radio,
                                    left, top, left + columnWidth, top + kLanguageRowHeight - 2));
    }
}

}  // namespace

FrameColours LookColours(const ProjectLook& look, bool exterior) {
    FrameColours colours;
    colours.page = look.pageColour.value_or(exterior ? kWhite : kDefaultColour);
    colours.pageText = look.pageTextColour.value_or(kDefaultColour);
    colours.edit = look.editColour.value_or(kDefaultColour);
    colours.sidePanel = look.sidePanelColour.value_or(kWhite);
    colours.banner = look.bannerColour.value_or(kWhite);
    colours.bannerText = look.bannerTextColour.value_or(kDefaultColour);
    return colours;
}

uint32_t OpaqueColour(uint32_t colour) { return colour == kDefaultColour ? kDialogColour : colour; }

SetupPictures ChoosePictures(const ProjectSetup& setup) {
    SetupPictures pictures;
    const ProjectLook& look = setup.look;
    pictures.side = look.sidePicture.given ? look.sidePicture.dib
                                           : DrawDefaultSidePicture(setup.height - setup.buttonBarHeight);
    pictures.banner = look.bannerPicture.given
                          ? look.bannerPicture.dib
                          : DrawDefaultBannerPicture(OpaqueColour(LookColours(look, false).banner));
    return pictures;
}

namespace {

// Characters of the scripts written in full-width cells: Hangul, CJK and kana, full-width forms.
bool IsWideCharacter(char16_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6);
}

}  // namespace

int32_t CaptionWidth(const std::string& utf8, int32_t fontSize) {
    int32_t em = (fontSize * 96 + 36) / 72;  // the font's height in pixels, as the layout asks for it
    int32_t tenths = 0;                      // of a pixel
    for (char16_t c : Utf8ToUtf16(utf8)) {
        if (c == '&') continue;  // the access key's mark is not drawn
        tenths += IsWideCharacter(c) ? em * 10 : em * 45 / 10;
    }
    return (tenths + 9) / 10;
}

int32_t DefaultButtonWidth(const std::vector<ProjectLanguage>& languages, int32_t fontSize) {
    int32_t width = kButtonWidth;
    for (const ProjectLanguage& language : languages)
        for (const std::string& caption : language.texts[TextsButtons]) {
            // A caption that fits is left as it is; one that would be cut gets room on both sides.
            int32_t text = CaptionWidth(CodePageToUtf8(caption, language.codePage), fontSize);
            if (text + 2 * kButtonBorder > kButtonWidth && text + 2 * kCaptionPadding > width)
                width = text + 2 * kCaptionPadding;
        }
    return width;
}

std::vector<ControlRecord> DefaultButtonBar(const ProjectSetup& setup, int32_t buttonWidth) {
    if (buttonWidth > (setup.width - 2 * kButtonMargin) / 3)
        buttonWidth = (setup.width - 2 * kButtonMargin) / 3;
    int32_t top = (setup.buttonBarHeight - kButtonHeight) / 2;
    int32_t cancel = setup.width - kButtonMargin - buttonWidth;
    int32_t next = cancel - kButtonMargin - buttonWidth;
    int32_t back = next - buttonWidth;  // Back sits right against Next, as wizards do
    std::vector<ControlRecord> buttons = {
        Control(kBackButtonId, Look::Button, back, top, back + buttonWidth, top + kButtonHeight),
        Control(kNextButtonId, Look::Button, next, top, next + buttonWidth, top + kButtonHeight),
        Control(kCancelButtonId, Look::Button, cancel, top, cancel + buttonWidth, top + kButtonHeight)};
    buttons[1].style |= BS_DEFPUSHBUTTON;
    return buttons;
}

std::vector<PageLook> DefaultPageLooks(const ProjectSetup& setup, const SetupPictures& pictures,
                                       int languageCount) {
    DibInfo side, banner;
    bool hasSide = PictureSize(pictures.side, &side);
    bool hasBanner = PictureSize(pictures.banner, &banner);
    // The side panel takes the width of a picture the project brings, up to half the window.
    int32_t sideWidth = kDefaultSidePanelWidth;
    if (setup.look.sidePicture.given && hasSide)
        sideWidth = side.width < setup.width / 2 ? side.width : setup.width / 2;
    int32_t pageHeight = setup.height - setup.buttonBarHeight;

    std::vector<PageLook> looks;
    for (const PageRows& page : kPages) {
        PageLook look;
        look.pageType = page.pageType;
        FrameColours colours = LookColours(setup.look, page.exterior);
        PageFrameRecord& frame = look.frame;
        frame.pageColour = colours.page;
        frame.pageTextColour = colours.pageText;
        frame.editColour = colours.edit;
        frame.sidePanelColour = colours.sidePanel;
        frame.bannerColour = colours.banner;
        frame.bannerTextColour = colours.bannerText;
        int32_t areaWidth = setup.width, areaHeight = pageHeight;
        if (page.exterior) {
            frame.flags = kSidePanelEdge;
            frame.sidePanelWidth = sideWidth;
            frame.sidePanelPicture = hasSide ? kSidePictureIndex : 0;
            areaWidth -= sideWidth;
        } else {
            frame.flags = kBannerEdge | kBannerPictureCentredVertically | kBannerPictureRight;
            frame.bannerHeight = kDefaultBannerHeight;
            frame.bannerPicture = hasBanner ? kBannerPictureIndex : 0;
            areaHeight -= kDefaultBannerHeight;
            // The title and subtitle end short of the picture, which sits at the right end with
            // the same margin on the right as above it.
            int32_t textRight = setup.width - 16;
            if (hasBanner) {
                int32_t margin = (kDefaultBannerHeight - banner.height) / 2;
                if (margin < 0) margin = 0;
                textRight = setup.width - margin - banner.width - 8;
            }
            look.bannerControls = {Control(kBannerTitleId, Look::DisplayText, 16, 8, textRight, 24),
                                   Control(kBannerSubtitleId, Look::DisplayText, 24, 26, textRight, 54)};
        }
        for (size_t i = 0; i < page.count; ++i)
            look.pageControls.push_back(Placed(page.rows[i], areaWidth, areaHeight));
        if (page.pageType == PageLanguage)
            AddLanguageButtons(languageCount, areaWidth, areaHeight, &look.pageControls);
        looks.push_back(look);
    }
    return looks;
}
