#include <gtest/gtest.h>
#include <string.h>

#include "format/install_data.h"

namespace {

TEST(RotSumUpdate, ThreeLettersAndContinuation) {
    EXPECT_EQ(RotSumUpdate(0, "abc", 3), 0x2ABu);
    // A running sum continued block by block gives the sum of the whole.
    EXPECT_EQ(RotSumUpdate(RotSumUpdate(0, "ab", 2), "c", 1), 0x2ABu);
    EXPECT_EQ(RotSumUpdate(RotSumUpdate(RotSumUpdate(0, "a", 1), "", 0), "bc", 2), 0x2ABu);
    EXPECT_EQ(RotSumUpdate(0x2AB, "", 0), 0x2ABu);
}

TEST(RotSumUpdate, RotatesAndWrapsIn32Bits) {
    const uint8_t zero = 0, one = 1, high = 0xFF;
    EXPECT_EQ(RotSumUpdate(0x80000000u, &zero, 1), 1u);  // the top bit comes round
    EXPECT_EQ(RotSumUpdate(0xFFFFFFFFu, &one, 1), 0u);   // the addition wraps
    EXPECT_EQ(RotSumUpdate(0x40000000u, &high, 1), 0x800000FFu);
    // Bytes are unsigned: 0xFF adds 255, not -1.
    EXPECT_EQ(RotSumUpdate(0, &high, 1), 0xFFu);
}

}  // namespace
