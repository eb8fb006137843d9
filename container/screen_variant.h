// Choice of the background picture variant for the screen size.
#pragma once

#include <stdint.h>

#include "format/install_data.h"

static const int kNoScreenVariant = -1;

// Index of the variant to load for a screen of width x height, or kNoScreenVariant when the
// table is empty. A variant covering the screen in one dimension beats every variant that fits
// inside it; among covering ones the smaller in both dimensions wins, among fitting ones the
// larger; an exact match wins at once; ties keep the earlier entry.
int ChooseScreenVariant(const ScreenVariant* variants, uint32_t count, int32_t width, int32_t height);
