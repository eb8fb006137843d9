// The choice of the background picture for the screen size: any table and any screen give an
// index inside the table or none.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "container/screen_variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    int32_t screen[2];
    memcpy(screen, data, 8);
    size_t count = (size - 8) / sizeof(ScreenVariant);
    std::vector<ScreenVariant> variants(count);
    if (count) memcpy(variants.data(), data + 8, count * sizeof(ScreenVariant));
    int chosen = ChooseScreenVariant(variants.data(), uint32_t(count), screen[0], screen[1]);
    if (chosen != kNoScreenVariant && (chosen < 0 || size_t(chosen) >= count)) abort();
    return 0;
}
