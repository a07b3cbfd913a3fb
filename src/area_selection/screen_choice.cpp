/*
 * Finds the screen under or nearest a pixel and lets a repeated choice widen to the whole canvas.
 * The state of that toggle is the caller's `current` rectangle, compared with the nearest screen
 * on each call; nothing is remembered here.
 */
#include "area_selection/screen_choice.hpp"

#include <algorithm>
#include <cstdlib>

namespace brivanta::area_selection {

namespace {

bool within_one(const image::PixelRect& a, const image::PixelRect& b) {
    // The 64-bit parameters keep the difference of two widths from wrapping below zero.
    const auto close = [](std::int64_t p, std::int64_t q) { return std::llabs(p - q) <= 1; };
    return close(a.x, b.x) && close(a.y, b.y) && close(a.width, b.width) && close(a.height, b.height);
}

// The squared distance from a point to the nearest pixel of a rectangle; 0 inside.
std::int64_t distance_squared_to(const image::PixelRect& r, Pixel p) {
    const std::int64_t x = p.x, y = p.y;
    // For x 100 and width 50 the last pixel is 149: 152 gives 3, 149 gives 0 and 90 gives 10.
    const std::int64_t dx = x < r.x ? r.x - x : std::max<std::int64_t>(0, x - (std::int64_t{r.x} + r.width - 1));
    const std::int64_t dy = y < r.y ? r.y - y : std::max<std::int64_t>(0, y - (std::int64_t{r.y} + r.height - 1));
    return dx * dx + dy * dy;
}

}  // namespace

std::optional<std::size_t> screen_at(std::span<const image::PixelRect> screens, Pixel point) {
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (contains(screens[i], point)) return i;
    }
    return std::nullopt;
}

image::PixelRect screen_or_whole_canvas(std::span<const image::PixelRect> screens, const Area& canvas, Pixel pointer,
                                        const std::optional<image::PixelRect>& current) {
    const image::PixelRect* nearest = &screens.front();
    for (const auto& s : screens) {
        // The strict comparison keeps the earlier screen when two are equally near.
        if (distance_squared_to(s, pointer) < distance_squared_to(*nearest, pointer)) nearest = &s;
    }
    const image::PixelRect whole{0, 0, canvas.width, canvas.height};
    return current && within_one(*current, *nearest) ? whole : *nearest;
}

}  // namespace brivanta::area_selection
