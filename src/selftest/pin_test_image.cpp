/*
 * Fills an opaque white picture, then overwrites the right half with two alternating colours in
 * blue, green, red byte order, leaving the fourth byte at 255.
 */
#include "selftest/pin_test_image.hpp"

#include <cstddef>
#include <vector>

namespace brivanta::selftest {

image::BgraImage make_pin_test_image() {
    image::BgraImage image{std::vector<std::uint8_t>(600 * 360 * 4, 255), 0, 600, 360};
    for (std::uint32_t y = 0; y < 360; ++y) {
        for (std::uint32_t x = 300; x < 600; ++x) {
            std::uint8_t* p = image.pixels.data() + (std::size_t{y} * 600 + x) * 4;
            // Cells count from the picture's corner, so the first one at x = 300 is column 25,
            // which is odd.
            const bool even = ((y / 12) + (x / 12)) % 2 == 0;
            p[0] = even ? 0x3C : 0xA0;
            p[1] = even ? 0x96 : 0x5A;
            p[2] = even ? 0xF0 : 0x1E;
        }
    }
    return image;
}

}  // namespace brivanta::selftest
