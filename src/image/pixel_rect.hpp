#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/geometry.hpp"

namespace brivanta::image {

// A rectangle of image or canvas pixels, origin at the top-left pixel; the right and bottom edges
// are x + width and y + height.
using PixelRect = core::Rect<std::uint32_t>;

// A colour as it sits in a BGRA pixel: B, G, R, A.
using BgraColour = std::array<std::uint8_t, 4>;

// The normalised rectangle between two corners after clamping every coordinate into
// 0 … width and 0 … height; degenerate results have a zero side.
PixelRect rect_from_corners_clamped(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                                    std::int32_t width, std::int32_t height);

// The pixels of `canvas` (any rectangle of canvas pixels) that a float rectangle touches: floor
// of the near edges, ceiling of the far ones; none when it misses.
std::optional<PixelRect> pixel_rect_in_canvas(const core::RectF& rect, const PixelRect& canvas);

}  // namespace brivanta::image
