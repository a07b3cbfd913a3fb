/*
 * Tests and converts between signed areas and unsigned image rectangles, and holds pointers within
 * a canvas. Far edges are summed in 64 bits so that large origins and sizes do not wrap.
 */
#include "area_selection/area.hpp"

#include <algorithm>
#include <limits>

namespace brivanta::area_selection {

namespace {

// Without the limit, a huge extent would turn negative and give std::clamp an upper bound below
// its lower one.
std::int32_t signed_extent(std::uint32_t extent) {
    return static_cast<std::int32_t>(std::min<std::uint32_t>(extent, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// With x 10 and width 5, pixels 10 to 14 are inside; a zero size contains nothing.
bool contains(const Area& area, Pixel point) {
    return point.x >= area.x && point.y >= area.y && std::int64_t{point.x} < std::int64_t{area.x} + area.width &&
           std::int64_t{point.y} < std::int64_t{area.y} + area.height;
}

bool contains(const image::PixelRect& rect, Pixel point) {
    // The sign tests must precede the casts, which would turn -1 into 4294967295.
    return point.x >= 0 && point.y >= 0 && static_cast<std::uint32_t>(point.x) >= rect.x &&
           static_cast<std::uint32_t>(point.y) >= rect.y && std::int64_t{point.x} < std::int64_t{rect.x} + rect.width &&
           std::int64_t{point.y} < std::int64_t{rect.y} + rect.height;
}

bool fits_canvas(const Area& area, const Area& canvas) {
    // pixel_rect_of would move a negative origin to 0 and could make an area that is partly off
    // the canvas seem to fit.
    if (area.x < 0 || area.y < 0) return false;
    return core::fits_within(pixel_rect_of(area), canvas.width, canvas.height);
}

Pixel clamp_to_canvas(Pixel point, const Area& canvas) {
    // Only the canvas size counts, not its origin: width 100 allows 0 to 100.
    return {std::clamp(point.x, 0, signed_extent(canvas.width)), std::clamp(point.y, 0, signed_extent(canvas.height))};
}

Area area_from_corners(Pixel a, Pixel b, const Area& canvas) {
    return area_of(image::rect_from_corners_clamped(a.x, a.y, b.x, b.y, signed_extent(canvas.width),
                                                    signed_extent(canvas.height)));
}

Area area_of(const image::PixelRect& rect) {
    return {static_cast<std::int32_t>(rect.x), static_cast<std::int32_t>(rect.y), rect.width, rect.height};
}

// Only the origin is held at 0: x -5 with width 20 becomes x 0 with width 20, not 15.
image::PixelRect pixel_rect_of(const Area& area) {
    return {static_cast<std::uint32_t>(std::max(area.x, 0)), static_cast<std::uint32_t>(std::max(area.y, 0)), area.width,
            area.height};
}

}  // namespace brivanta::area_selection
