/*
 * Turns a press into a drag record and then computes the area for a pointer position from that
 * record. Each result is worked out from the starting area and press point, never from the
 * previous result, so rounding or clamping does not build up along the way. The two press
 * functions choose the mode, and drag_area dispatches on it.
 */
#include "area_selection/drag.hpp"

#include <algorithm>
#include <limits>

#include "area_selection/edges.hpp"

namespace brivanta::area_selection {

namespace {

std::int32_t clamp_to_i32(std::int64_t value) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// How far an area of `size` may move along a canvas side of `canvas` (none when it is larger).
std::int64_t room(std::uint32_t canvas, std::uint32_t size) { return std::max<std::int64_t>(std::int64_t{canvas} - size, 0); }

}  // namespace

// Edges without a bit keep their place. An edge may cross its opposite: for x 10 and width 20,
// dragging the left edge to 40 passes corners 40 and 30, which span 30 to 40.
Area resize_by_edges(const Area& area, std::uint8_t edges, Pixel point, const Area& canvas) {
    std::int64_t left = area.x, top = area.y;
    std::int64_t right = left + area.width, bottom = top + area.height;
    if ((edges & kEdgeLeft) != 0) left = point.x;
    if ((edges & kEdgeRight) != 0) right = point.x;
    if ((edges & kEdgeTop) != 0) top = point.y;
    if ((edges & kEdgeBottom) != 0) bottom = point.y;
    return area_from_corners({clamp_to_i32(left), clamp_to_i32(top)}, {clamp_to_i32(right), clamp_to_i32(bottom)}, canvas);
}

// Keeps the grab offset so that the edge does not jump to the pointer. With the right edge at 30,
// a press at 33 and the pointer at 43, the anchor is 40. On an axis with no edge bit the value is
// meaningless, and resize_by_edges ignores it.
Pixel anchor_by_edges(const Area& area, std::uint8_t edges, Pixel press, Pixel point) {
    const std::int64_t dx = std::int64_t{point.x} - press.x, dy = std::int64_t{point.y} - press.y;
    const std::int64_t x = (edges & kEdgeLeft) != 0 ? area.x : std::int64_t{area.x} + area.width;
    const std::int64_t y = (edges & kEdgeTop) != 0 ? area.y : std::int64_t{area.y} + area.height;
    return {clamp_to_i32(x + dx), clamp_to_i32(y + dy)};
}

Area move_area(const Area& area, Pixel press, Pixel point, const Area& canvas) {
    // The size stays fixed and only the origin is held: width 30 at x 60 on a canvas of 100, moved
    // by 25, stops at 70 instead of 85. An area larger than the canvas has no room and goes to 0.
    const std::int64_t x = std::clamp<std::int64_t>(std::int64_t{area.x} + point.x - press.x, 0, room(canvas.width, area.width));
    const std::int64_t y =
        std::clamp<std::int64_t>(std::int64_t{area.y} + point.y - press.y, 0, room(canvas.height, area.height));
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), area.width, area.height};
}

Area drag_area(const AreaDrag& drag, Pixel point, const Area& canvas) {
    // A record without a starting area is handled as a new selection whatever its mode, which
    // makes the dereference below valid.
    if (drag.mode == DragMode::New || !drag.start_area) return area_from_corners(drag.press, point, canvas);
    const Area& start = *drag.start_area;
    switch (drag.mode) {
    case DragMode::Move: return move_area(start, drag.press, point, canvas);
    case DragMode::EdgesByDelta:
        return resize_by_edges(start, drag.edges, anchor_by_edges(start, drag.edges, drag.press, point), canvas);
    // Edges mode puts the edges right at the pointer, without the grab offset.
    default: return resize_by_edges(start, drag.edges, point, canvas);
    }
}

AreaDrag drag_from_handles(const std::optional<Area>& area, Pixel press, float tolerance) {
    if (area) {
        // Handles come before the inside test because a handle's reach can overlap the area; a
        // press just outside can still take one.
        if (const auto handle = handle_at(*area, press, tolerance)) {
            return {area, DragMode::EdgesByDelta, handle_edges(*handle), press};
        }
        if (contains(*area, press)) return {area, DragMode::Move, 0, press};
    }
    return {std::nullopt, DragMode::New, 0, press};
}

// Unlike drag_from_handles, this never starts a new selection: a press outside resizes the
// existing area by the edges outside_edges picks. Edges are tested before the inside, so a press
// near a border resizes instead of moving.
AreaDrag drag_from_edges(const Area& area, Pixel press, float tolerance) {
    if (const std::uint8_t edges = edges_at(area, press, tolerance)) return {area, DragMode::Edges, edges, press};
    if (contains(area, press)) return {area, DragMode::Move, 0, press};
    return {area, DragMode::Edges, outside_edges(area, press), press};
}

}  // namespace brivanta::area_selection
