/*
 * Checks the generated pin image, 600 by 360 pixels at four bytes each (864000 bytes): white up to
 * column 299, a two-colour checkerboard from column 300, opaque throughout.
 */
#include "selftest/pin_test_image.hpp"

#include <vector>

#include <gtest/gtest.h>

namespace brivanta::selftest {
namespace {

TEST(PinTestImage, HasWhiteLeftAndCheckerboardRight) {
    const auto image = make_pin_test_image();
    ASSERT_EQ(image.pixels.size(), 864'000u);
    const auto at = [&](std::size_t x, std::size_t y) { return &image.pixels[(y * 600 + x) * 4]; };
    EXPECT_EQ(std::vector<std::uint8_t>(at(299, 0), at(299, 0) + 4), (std::vector<std::uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(at(300, 0), at(300, 0) + 4), (std::vector<std::uint8_t>{0xA0, 0x5A, 0x1E, 255}));
    // Column 312 is 12 pixels into the right half and already shows the board's other colour.
    EXPECT_EQ(std::vector<std::uint8_t>(at(312, 0), at(312, 0) + 4), (std::vector<std::uint8_t>{0x3C, 0x96, 0xF0, 255}));
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) ASSERT_EQ(image.pixels[i], 255);
}

}  // namespace
}  // namespace brivanta::selftest
