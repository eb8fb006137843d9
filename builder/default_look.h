// The default look of the wizard: a windowed wizard in the usual Windows style. The welcome and
// finish pages show a side panel with a picture; the inner pages a white banner with the page's
// title, subtitle and a small picture; the button bar holds Back, Next and Cancel.
#pragma once

#include <stdint.h>

#include <vector>

#include "builder/project.h"
#include "format/install_data.h"

static const int kDefaultSidePanelWidth = 164;
static const int kDefaultBannerHeight = 58;

// Picture indexes of the PictureTable that goes with the default look.
static const uint32_t kSidePictureIndex = 1;
static const uint32_t kBannerPictureIndex = 2;

// The pictures a setup carries: packed DIBs, empty = none.
struct SetupPictures {
    std::vector<uint8_t> side;
    std::vector<uint8_t> banner;
};

// One page of the look: its frame (control offsets and counts not yet filled in) and controls.
struct PageLook {
    uint8_t pageType = 0;
    PageFrameRecord frame = {};
    std::vector<ControlRecord> bannerControls;
    std::vector<ControlRecord> pageControls;
};

// Colours of a page frame after the project's choices; kDefaultColour = the system's.
struct FrameColours {
    uint32_t page, pageText, edit, sidePanel, banner, bannerText;
};

// The colours of the welcome and finish pages (`exterior`) or of the inner pages.
FrameColours LookColours(const ProjectLook& look, bool exterior);

// A colour as a picture is laid over it: the system's dialog colour stands for kDefaultColour.
uint32_t OpaqueColour(uint32_t colour);

// The project's pictures, or the default ones where it names none.
SetupPictures ChoosePictures(const ProjectSetup& setup);

// The pixels a button caption (UTF-8) takes in the dialog font of `fontSize` points, estimated
// without the font (the builder has none to measure with): a character of the scripts written
// in full-width cells (Chinese, Japanese, Korean) as wide as the font is high, any other 0.45 of
// that (the average of the default face, Tahoma), the "&" of an access key nothing.
int32_t CaptionWidth(const std::string& utf8, int32_t fontSize);

// The width of the default buttons: 75 pixels, or wider when a language's button caption would
// not fit (3 pixels of frame on each side), then with 8 pixels on each side of the caption, so
// that "インストール(&I)" is not cut. All three get it.
int32_t DefaultButtonWidth(const std::vector<ProjectLanguage>& languages, int32_t fontSize);

// Back (1045), Next (1, the default button) and Cancel (2), `buttonWidth` pixels wide each, at the
// right end of the button bar.
std::vector<ControlRecord> DefaultButtonBar(const ProjectSetup& setup, int32_t buttonWidth);

// Every page kind's look (PageTypes 0 to 6 and 10), for a setup with `languageCount` languages
// (one radio button each on the language page).
std::vector<PageLook> DefaultPageLooks(const ProjectSetup& setup, const SetupPictures& pictures,
                                       int languageCount);
