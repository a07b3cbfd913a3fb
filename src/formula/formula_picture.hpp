#pragma once

#include <cstdint>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

// The picture a formula recognition sends: the selection flattened onto white, turned to dark
// writing on light when it is mostly dark, bounded in size, as PNG.
namespace brivanta::formula {

// The PNG of a selection of 1 … 16,000,000 pixels: transparency composited onto white, every
// colour byte inverted when the mean luminance is under 127, scaled bilinearly to at most 2048
// pixels a side and about 1.6 million pixels, and at most 8 MiB long.
core::Result<std::vector<std::uint8_t>> formula_picture_png(const image::BgraImage& selection,
                                                            const core::CancelToken& cancel);

// The size the picture is sent at: s = min(2048 / longest side, √(1,600,000 / pixels), 1), each
// side ⌊side × s⌋ but at least 1.
std::pair<std::uint32_t, std::uint32_t> formula_picture_size(std::uint32_t width, std::uint32_t height);

}  // namespace brivanta::formula
