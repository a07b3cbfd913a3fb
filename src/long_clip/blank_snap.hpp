#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::long_clip {

// The middles of the blank gaps of a long image (runs of at least six lines of one colour, rows
// for a vertical image, columns for a horizontal one), ascending: the places a cut edge snaps to.
core::Result<std::vector<std::uint32_t>> validate_blank_snap_image(const image::BgraImage& image, bool horizontal);

// The gap middle nearest to `value` within `tolerance` (the smaller on a tie), or none.
std::optional<std::uint32_t> snap_to_blank_position(const std::vector<std::uint32_t>& positions, double value,
                                                    double tolerance);

}  // namespace brivanta::long_clip
