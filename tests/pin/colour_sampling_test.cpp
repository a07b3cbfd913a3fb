/*
 * Tests the conversion of pixels to alpha-weighted doubles.
 */
#include <gtest/gtest.h>

#include "pin/colour_sampling.hpp"

namespace brivanta::pin {
namespace {

TEST(PremultiplyPixelsF64, WeighsChannelsByAlphaAndIgnoresATail) {
    const std::vector<std::uint8_t> pixels = {200, 100, 50, 0,  200, 100, 50, 255,
                                              255, 102, 0,  51, 9,   9,   9};
    std::vector<double> out = {-1};
    premultiply_pixels_f64(pixels, out);
    // Results are appended after the existing -1. For 102 at alpha 51 the value is 102 * 51 / 255
    // = 20.4, while alpha stays 51.
    const std::vector<double> want = {-1, 0, 0, 0, 0, 200, 100, 50, 255, 51, 20.4, 0, 51};
    ASSERT_EQ(out.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(out[i], want[i], 1e-12) << i;
}

}  // namespace
}  // namespace brivanta::pin
