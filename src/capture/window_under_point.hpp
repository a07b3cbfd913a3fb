#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "image/pixel_rect.hpp"

// The window under the pointer on the first surface.
namespace brivanta::capture {

// The rectangle of the first window, in list order (front to back), that lies inside the
// screen_width × screen_height surface and contains the point; a point on a right or bottom edge
// lies outside. Nothing when no window qualifies.
std::optional<image::PixelRect> window_rect_at_point(std::span<const image::PixelRect> windows,
                                                 std::uint32_t screen_width,
                                                 std::uint32_t screen_height, std::int64_t x,
                                                 std::int64_t y);

} // namespace brivanta::capture
