#pragma once

#include <cstdint>
#include <vector>

#include "core/json/line.hpp"
#include "core/error.hpp"

// "--mask-self-test": a small document through the production scene renderer, for review under
// "target/qa/mask": the pixel eraser brings back the image under the annotations drawn before it
// while a later arrow stays intact, and a lasso cut-out is written as a transparent PNG and as a
// JPEG on white. Prints the cut-out's size.
namespace brivanta::selftest {

core::Result<void> run_mask_quality_check(core::json::LineSink sink);

// Appends the B, G, R, A bytes of pixels [first, end) (row-major, `width` pixels a row) of the grey
// checkerboard that transparent results are shown over: 28-pixel squares, light (240) where
// column + row of the square is even, so the top-left square is light, darker (208) where odd.
void checkerboard_pixels(std::uint32_t width, std::uint64_t first, std::uint64_t end,
                         std::vector<std::uint8_t>& out);

} // namespace brivanta::selftest
