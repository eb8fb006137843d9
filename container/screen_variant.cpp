/*
 * Scans the table once and returns an exact match at once; otherwise it keeps a best candidate,
 * replacing it with a larger variant that fits or a smaller one that covers.
 */
#include "container/screen_variant.h"

int ChooseScreenVariant(const ScreenVariant* variants, uint32_t count, int32_t width, int32_t height) {
    int chosen = kNoScreenVariant;
    int32_t bestWidth = 0, bestHeight = 0;
    for (uint32_t j = 0; j < count; ++j) {
        int32_t w = variants[j].width, h = variants[j].height;
        if (w == width && h == height) return int(j);
        bool take;
        if (chosen == kNoScreenVariant)
            take = true;
        else if (w < width && h < height)
            take = (w > bestWidth && h > bestHeight);
        else
            take = (w < bestWidth && h < bestHeight) || (bestWidth < width && bestHeight < height);
        if (take) {
            chosen = int(j);
            bestWidth = w;
            bestHeight = h;
        }
    }
    return chosen;
}
