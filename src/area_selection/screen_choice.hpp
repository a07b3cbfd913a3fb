#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "area_selection/area.hpp"
#include "image/pixel_rect.hpp"

// Choosing a whole screen, or the whole canvas, as the area.
namespace brivanta::area_selection {

// The first screen that holds the point.
std::optional<std::size_t> screen_at(std::span<const image::PixelRect> screens, Pixel point);

// Select-all before an area exists: the screen nearest the pointer (the first of equals), or the
// whole canvas once the current choice already is that screen, give or take a pixel on each
// value, so a second press widens the first. `screens` is not empty.
image::PixelRect screen_or_whole_canvas(std::span<const image::PixelRect> screens, const Area& canvas, Pixel pointer,
                                        const std::optional<image::PixelRect>& current);

}  // namespace brivanta::area_selection
