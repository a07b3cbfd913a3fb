/*
 * Resizes an area by wheel steps, either on all sides or on the sides under the pointer. Both
 * functions work on 64-bit edges and return through `from_edges`, whose narrowing relies on the
 * clamps before it to keep right past left and bottom past top.
 */
#include "area_selection/steps.hpp"

#include <algorithm>

#include "area_selection/edges.hpp"

namespace brivanta::area_selection {

namespace {

Area from_edges(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::uint32_t>(right - left),
            static_cast<std::uint32_t>(bottom - top)};
}

}  // namespace

std::optional<Area> grow_area(const Area& area, std::int32_t steps, const Area& canvas) {
    if (canvas.x != 0 || canvas.y != 0 || canvas.width == 0 || canvas.height == 0 || !fits_canvas(area, canvas)) {
        return std::nullopt;
    }
    const std::int64_t cw = canvas.width, ch = canvas.height;
    std::int64_t x = area.x, y = area.y, w = area.width, h = area.height;
    if (steps > 0) {
        // The size is settled first, since the position's upper bound depends on it. On a canvas
        // 100 wide, x 2 and width 10 grown by 5 give width 20, and x goes from -3 to 0.
        w = std::min(cw, w + 2 * std::int64_t{steps});
        h = std::min(ch, h + 2 * std::int64_t{steps});
        x = std::clamp<std::int64_t>(x - steps, 0, cw - w);
        y = std::clamp<std::int64_t>(y - steps, 0, ch - h);
    } else if (steps < 0) {
        // Both axes shrink by the same k, so the shorter side sets the limit: width 5 allows 2
        // steps and ends at 1, width 6 also allows 2 and ends at 2.
        const std::int64_t k = std::min({-std::int64_t{steps}, (w - 1) / 2, (h - 1) / 2});
        x += k;
        y += k;
        w -= 2 * k;
        h -= 2 * k;
    }
    return from_edges(x, y, x + w, y + h);
}

std::optional<Area> step_area(const Area& area, Pixel pointer, std::int32_t steps, float tolerance, const Area& canvas) {
    const std::int64_t width = canvas.width, height = canvas.height;
    std::int64_t left = area.x, top = area.y;
    std::int64_t right = left + area.width, bottom = top + area.height;
    if (const std::uint8_t edges = edges_at(area, pointer, tolerance)) {
        // Each side is clamped against the other's value as it stands, in this order.
        if ((edges & kEdgeLeft) != 0) left = std::clamp<std::int64_t>(left - steps, 0, std::max<std::int64_t>(right - 1, 0));
        // The upper bound is raised to at least `left + 1` because `std::clamp` needs ordered
        // bounds, even when the area starts past the canvas.
        if ((edges & kEdgeRight) != 0) right = std::clamp<std::int64_t>(right + steps, left + 1, std::max(width, left + 1));
        if ((edges & kEdgeTop) != 0) top = std::clamp<std::int64_t>(top - steps, 0, std::max<std::int64_t>(bottom - 1, 0));
        if ((edges & kEdgeBottom) != 0) bottom = std::clamp<std::int64_t>(bottom + steps, top + 1, std::max(height, top + 1));
    } else if (contains(area, pointer)) {
        const std::int64_t grow_room = std::min({left, top, width - right, height - bottom});
        // Kept negative, as the lower bound for n: a shorter side of 7 gives -3, which leaves 1
        // pixel.
        const std::int64_t shrink_room = -((std::min<std::int64_t>(area.width, area.height) - 1) / 2);
        const std::int64_t n =
            std::clamp<std::int64_t>(steps, std::min<std::int64_t>(shrink_room, 0), std::max<std::int64_t>(grow_room, 0));
        // One n for all four sides keeps the centre in place, unlike `grow_area`, which may shift
        // the area.
        left -= n;
        top -= n;
        right += n;
        bottom += n;
    } else {
        return std::nullopt;
    }
    return from_edges(left, top, right, bottom);
}

}  // namespace brivanta::area_selection
