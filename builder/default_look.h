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

// Back (1045), Next (1, the default button) and Cancel (2) at the right end of the button bar.
std::vector<ControlRecord> DefaultButtonBar(const ProjectSetup& setup);

// Every page kind's look (PageTypes 0 to 6 and 10), for a setup with `languageCount` languages
// (one radio button each on the language page).
std::vector<PageLook> DefaultPageLooks(const ProjectSetup& setup, const SetupPictures& pictures,
                                       int languageCount);
