// The SetupLayout block (5173): the wizard's size, font, button bar, page frames and the
// installed key; and the PictureTable block (5174) with the pictures the frames name.
#pragma once

#include <stdint.h>

#include <vector>

#include "builder/default_look.h"
#include "builder/project.h"

// The block's value: the fixed header, then the button bar, the page frames of the default
// look with their controls, and the strings.
// The character set of the dialog font, one for all languages: their code page's when they share
// one, else DEFAULT_CHARSET, which leaves the choice to the system's locale.
uint8_t DialogCharset(const std::vector<ProjectLanguage>& languages);
std::vector<uint8_t> WriteSetupLayout(const Project& project, const SetupPictures& pictures);

// The PictureTable: u32 count, then the offset of each picture (0 for none), then the pictures,
// each starting on a 4-byte boundary. Empty when the setup has no pictures.
std::vector<uint8_t> WritePictureTable(const SetupPictures& pictures);

// The ScreenVariantTable (5188): u32 count, then the screen size of each background picture.
std::vector<uint8_t> WriteScreenVariantTable(const ProjectBackground& background);

// A BackgroundPicture (5175): a bitmap file's 14-byte header, then the packed DIB.
std::vector<uint8_t> WriteBackgroundPicture(const ProjectBackgroundVariant& variant);

// The BackgroundTitleStyle (5181).
std::vector<uint8_t> WriteBackgroundTitleStyle(const ProjectBackground& background);
