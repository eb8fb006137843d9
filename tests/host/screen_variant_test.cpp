/*
 * Checks ChooseScreenVariant, which returns an index into a table of width/height variants for a
 * given screen, here always 1024 x 768. The cases fix the order of preference: an exact match wins
 * wherever it sits, a variant covering the screen in at least one dimension beats any that fits
 * inside it, and among those that fit the largest wins. A table with no entries yields
 * kNoScreenVariant.
 */
#include "container/screen_variant.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Case {
    const char* name;
    std::vector<ScreenVariant> variants;
    // The expected index into variants.
    int chosen;
};

// All on a 1024 x 768 screen.
const Case kCases[] = {
    {"nearest covering variant", {{800, 600}, {1280, 1024}, {1024, 800}}, 2},
    {"largest fitting variant", {{640, 480}, {800, 600}}, 1},
    {"exact size first", {{1024, 768}, {800, 600}, {1280, 1024}}, 0},
    {"exact size in the middle", {{1280, 1024}, {1024, 768}, {1024, 800}}, 1},
    {"exact size last", {{1024, 800}, {800, 600}, {1024, 768}}, 2},
    {"single variant", {{320, 200}}, 0},
    {"covering one dimension beats a fitting one", {{800, 600}, {1280, 600}}, 1},
    {"a fitting one never replaces a covering one", {{1280, 600}, {800, 600}}, 0},
    {"as wide as the screen counts as covering", {{800, 600}, {1024, 600}}, 1},
    {"smaller covering wins", {{1600, 1200}, {1280, 1024}}, 1},
    {"covering but smaller in one dimension only", {{1280, 1200}, {1600, 1024}}, 0},
    {"fitting but larger in one dimension only", {{640, 480}, {800, 600}, {900, 500}}, 1},
    {"tie between fitting variants keeps the first", {{800, 600}, {800, 600}}, 0},
    {"tie between covering variants keeps the first", {{1280, 1024}, {1280, 1024}}, 0},
};

// A later variant replaces the one held only when it is smaller in both dimensions (covering) or
// larger in both (fitting): 1600x1024 does not replace 1280x1200, and 900x500 does not replace
// 800x600. Equal variants keep the earlier index.
TEST(ChooseScreenVariant, SpecifiedChoicesAndTies) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseScreenVariant(c.variants.data(), uint32_t(c.variants.size()), 1024, 768), c.chosen);
    }
}

TEST(ChooseScreenVariant, EmptyTableChoosesNothing) {
    EXPECT_EQ(ChooseScreenVariant(nullptr, 0, 1024, 768), kNoScreenVariant);
}

}  // namespace
