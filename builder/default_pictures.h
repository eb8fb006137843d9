// The wizard's own pictures, for projects that bring none: drawn here, in integer arithmetic, so
// every build of a project gives the same bytes.
#pragma once

#include <stdint.h>

#include <vector>

static const int kDefaultSidePictureWidth = 164;
static const int kDefaultBannerPictureSize = 55;

// The side picture of the welcome and finish pages: a blue gradient with soft circles and a
// white box, `height` pixels high (the side panel's height). A 24-bit packed DIB.
std::vector<uint8_t> DrawDefaultSidePicture(int height);

// The banner picture of the inner pages: the box in blues on `background` (a COLORREF, the
// banner's colour). A 24-bit packed DIB, 55 x 55.
std::vector<uint8_t> DrawDefaultBannerPicture(uint32_t background);
