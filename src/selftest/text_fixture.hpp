#pragma once

#include <cstdint>
#include <string>

#include "core/error.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::selftest {

enum class FixtureBackground { Opaque, Transparent };

// Draws black text (lines split at "\n") at a pixel size into a new image, starting at (20, 20):
// the known images the OCR self-test and the tests recognise. Needs no display.
core::Result<image::BgraImage> render_text_fixture(const std::string& text, std::uint32_t width,
                                                   std::uint32_t height, int pixel_size,
                                                   FixtureBackground background);

// Turns an image by 180° (pixel i swaps with pixel n − 1 − i).
void turn_180(image::BgraImage& image);

// Copies `source` into `target` with its top-left corner at (x, y), clipped to the target.
void paste_image(image::BgraImage& target, const image::BgraImage& source, std::uint32_t x,
                 std::uint32_t y);

} // namespace brivanta::selftest
