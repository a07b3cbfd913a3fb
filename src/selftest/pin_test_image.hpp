#pragma once

#include "image/bgra_image.hpp"

namespace brivanta::selftest {

// The pin test picture: 600 × 360, white on the left half, a 12-pixel checkerboard on the right.
image::BgraImage make_pin_test_image();

}  // namespace brivanta::selftest
