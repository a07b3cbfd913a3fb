#pragma once

#include <cstdint>
#include <optional>

#include "render/raster.hpp"

namespace brivanta::render {

// The magnifier's pixels round the pointer: at most 24 × 24, sliding inward at the edges.
struct MagnifierPatch {
    BgraImage image;
    std::uint32_t pixel_x = 0;  // the sampled pixel inside the patch
    std::uint32_t pixel_y = 0;
    std::uint32_t colour = 0;  // 0x00RRGGBB
};

// None unless (x, y) lies in the source, whose canvas starts at (0, 0) and is `width` × `height`.
std::optional<MagnifierPatch> sample_magnifier_patch(const TileSet& source, std::uint32_t width,
                                                     std::uint32_t height, std::int32_t x, std::int32_t y);

}  // namespace brivanta::render
