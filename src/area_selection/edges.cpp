/*
 * Turns a pixel near an area into the handle or sides it touches, and a set of sides into the
 * direction of a resize. A handle number becomes `kEdge…` bits through `handle_edges`, while
 * `edges_at` and `outside_edges` give such bits directly, so `resize_direction` takes either kind
 * of hit. Nothing is kept between calls. Far sides are summed in 64 bits or in double, because x
 * plus width can pass the 32-bit range.
 */
#include "area_selection/edges.hpp"

#include <array>
#include <cmath>
#include <limits>

namespace brivanta::area_selection {

namespace {

// Indexed by handle number, so the order must match the centres in `handle_at`.
constexpr std::array<std::uint8_t, kHandleCount> kHandleEdges = {
    kEdgeLeft | kEdgeTop, kEdgeTop,    kEdgeRight | kEdgeTop,    kEdgeLeft,
    kEdgeRight,           kEdgeLeft | kEdgeBottom, kEdgeBottom, kEdgeRight | kEdgeBottom,
};

std::int64_t band_of(float tolerance) {
    // Written as a negation so that NaN also gives a band of 0. A tolerance of 2.3 gives 3.
    if (!(tolerance > 0.0F)) return 0;
    const float band = std::ceil(tolerance);
    // A float too large for the cast, infinity included, is capped here first.
    return band >= 2147483647.0F ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int64_t>(band);
}

}  // namespace

std::uint8_t handle_edges(std::size_t handle) { return handle < kHandleCount ? kHandleEdges[handle] : 0; }

std::optional<std::size_t> handle_at(const Area& area, Pixel point, float tolerance) {
    const double x0 = area.x, y0 = area.y;
    const double x1 = x0 + static_cast<double>(area.width), y1 = y0 + static_cast<double>(area.height);
    const double cx = (x0 + x1) * 0.5, cy = (y0 + y1) * 0.5;
    const std::array<core::Point<double>, kHandleCount> centres = {
        {{x0, y0}, {cx, y0}, {x1, y0}, {x0, cy}, {x1, cy}, {x0, y1}, {cx, y1}, {x1, y1}}};
    const double reach = tolerance;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        // On a small area several handles are in reach and the lowest index wins: at 0,0 with size
        // 4 by 4 and tolerance 5, the point 4,4 gives handle 0.
        if (std::abs(centres[i].x - point.x) <= reach && std::abs(centres[i].y - point.y) <= reach) return i;
    }
    return std::nullopt;
}

std::uint8_t edges_at(const Area& area, Pixel point, float tolerance) {
    const std::int64_t g = band_of(tolerance);
    const std::int64_t px = point.x, py = point.y;
    const std::int64_t left = area.x, top = area.y;
    const std::int64_t right = left + area.width, bottom = top + area.height;
    if (px < left - g || px > right + g || py < top - g || py > bottom + g) return 0;
    std::uint8_t edges = 0;
    if (px >= left && px <= right && py >= top && py <= bottom) {
        const std::int64_t to_left = px - left, to_right = right - px;
        const std::int64_t to_top = py - top, to_bottom = bottom - py;
        // With x 10, width 4 and a band of 3, pixel 12 is 2 from both sides and takes the left;
        // pixel 13 takes the right.
        if (to_left <= g && to_left <= to_right) {
            edges |= kEdgeLeft;
        } else if (to_right <= g) {
            edges |= kEdgeRight;
        }
        if (to_top <= g && to_top <= to_bottom) {
            edges |= kEdgeTop;
        } else if (to_bottom <= g) {
            edges |= kEdgeBottom;
        }
        return edges;
    }
    if (px < left) edges |= kEdgeLeft;
    // `right` is one past the last pixel, so a pixel on it is already beyond the area; one on
    // `left` is not.
    if (px >= right) edges |= kEdgeRight;
    if (py < top) edges |= kEdgeTop;
    if (py >= bottom) edges |= kEdgeBottom;
    return edges;
}

std::uint8_t outside_edges(const Area& area, Pixel point) {
    std::uint8_t edges = 0;
    if (point.x <= area.x) edges |= kEdgeLeft;
    if (std::int64_t{point.x} >= std::int64_t{area.x} + area.width) edges |= kEdgeRight;
    if (point.y <= area.y) edges |= kEdgeTop;
    if (std::int64_t{point.y} >= std::int64_t{area.y} + area.height) edges |= kEdgeBottom;
    return edges;
}

ResizeDirection resize_direction(std::uint8_t edges) {
    // Matches whole bit sets, so opposite sides together, such as left and right, fall to None.
    switch (edges) {
    case kEdgeLeft:
    case kEdgeRight: return ResizeDirection::Horizontal;
    case kEdgeTop:
    case kEdgeBottom: return ResizeDirection::Vertical;
    case kEdgeLeft | kEdgeTop:
    case kEdgeRight | kEdgeBottom: return ResizeDirection::DiagonalDown;
    case kEdgeRight | kEdgeTop:
    case kEdgeLeft | kEdgeBottom: return ResizeDirection::DiagonalUp;
    default: return ResizeDirection::None;
    }
}

}  // namespace brivanta::area_selection
