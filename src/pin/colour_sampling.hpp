#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace brivanta::pin {

// Appends, for every whole four-byte pixel, its first three channels times alpha / 255 in their
// order and then alpha itself (0-255); a shorter tail is ignored. Colour sampling averages these
// to weigh colours by their alpha.
void premultiply_pixels_f64(std::span<const std::uint8_t> pixels, std::vector<double>& out);

}  // namespace brivanta::pin
