/*
 * Checks the conversion of linear half-float frames to 8-bit sRGB on fixed inputs, from the
 * accepted white levels and the decoding of half floats up to whole texels. A white level gives a
 * multiplier, and the conversion takes its reciprocal as the scale, so a higher white level
 * darkens the same texel.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "grab/capture_hdr.hpp"

namespace brivanta::grab {
namespace {

// Half-precision bit patterns of a few exact values.
constexpr std::uint16_t kHalfZero = 0x0000, kHalfOne = 0x3c00, kHalfTwo = 0x4000, kHalfHalf = 0x3800;

TEST(CaptureHdr, WhiteLevelsOutsideTheRangeAreRefused) {
    // 999 and 12501 lie just outside the range; inside it the multiplier is the level divided by
    // 1000, so 2000 gives 2.0.
    EXPECT_FALSE(sdr_white_multiplier(999));
    EXPECT_FALSE(sdr_white_multiplier(12501));
    EXPECT_FLOAT_EQ(*sdr_white_multiplier(1000), 1.0f);
    EXPECT_FLOAT_EQ(*sdr_white_multiplier(2000), 2.0f);
    EXPECT_EQ(output_hdr_state(), HdrState::Sdr);
}

TEST(CaptureHdr, HalfFloatsDecode) {
    EXPECT_EQ(half_to_float(kHalfOne), 1.0f);
    EXPECT_EQ(half_to_float(kHalfTwo), 2.0f);
    EXPECT_EQ(half_to_float(0xc000), -2.0f);
    EXPECT_EQ(half_to_float(0x0001), std::ldexp(1.0f, -24));  // the smallest subnormal
    EXPECT_TRUE(std::isinf(half_to_float(0x7c00)));
}

TEST(CaptureHdr, ConvertsSyntheticFramesToSrgb) {
    // One row of four texels: white, twice white, half white and black, in R, G, B, A order.
    const std::vector<std::uint16_t> frame = {kHalfOne, kHalfOne, kHalfOne, kHalfOne, kHalfTwo, kHalfTwo, kHalfTwo, kHalfOne,
                                              kHalfHalf, kHalfZero, kHalfOne, kHalfOne, kHalfZero, kHalfZero, kHalfZero, kHalfZero};
    // The third texel has R 0.5, G 0 and B 1, so the expected 255, 0, 188 shows that the output is
    // in B, G, R, A order. The black texel's alpha of 0 still comes out as 255.
    struct Case { const char* name; float multiplier; std::vector<std::uint8_t> want; };
    const Case cases[] = {
        {"80 nits: 1.0 is white, 2.0 clips", 1.0f, {255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 188, 255, 0, 0, 0, 255}},
        {"160 nits: 2.0 is white", 2.0f, {188, 188, 188, 255, 255, 255, 255, 255, 188, 0, 137, 255, 0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convert_hdr_region({1.0f / c.multiplier}, frame, 4, {0, 0, 4, 1}), c.want);
    }
    // The linear segment near black: 0.002 × 12.92 × 255 = 6.6.
    const std::vector<std::uint16_t> dark = {0x1819, 0x1819, 0x1819, kHalfOne};  // ≈ 0.002
    // The result is rounded: 6.6 becomes 7, where truncation would give 6.
    EXPECT_EQ(convert_hdr_region({1.0f}, dark, 1, {0, 0, 1, 1})[0], 7);
}

}  // namespace
}  // namespace brivanta::grab
