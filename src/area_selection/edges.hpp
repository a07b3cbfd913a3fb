#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "area_selection/area.hpp"

// Where an area's edges and handles lie under the pointer, and which way a resize from them goes.
namespace brivanta::area_selection {

// Sides of an area, as one bit set: the edges a resize moves.
inline constexpr std::uint8_t kEdgeLeft = 1;
inline constexpr std::uint8_t kEdgeRight = 2;
inline constexpr std::uint8_t kEdgeTop = 4;
inline constexpr std::uint8_t kEdgeBottom = 8;

// The eight handles of an area, in this order: 0 top-left, 1 top-middle, 2 top-right,
// 3 middle-left, 4 middle-right, 5 bottom-left, 6 bottom-middle, 7 bottom-right.
inline constexpr std::size_t kHandleCount = 8;

// The edges handle `handle` (0-7) carries; 0 for any other number.
std::uint8_t handle_edges(std::size_t handle);

// The first handle whose centre (the middles may fall on half pixels) lies within `tolerance` of
// the point along both axes.
std::optional<std::size_t> handle_at(const Area& area, Pixel point, float tolerance);

// The edges under a pixel within the band ceil(tolerance) around the area: inside, the nearer
// side of each axis (the left and the top on a tie); outside, the sides the pixel lies beyond;
// 0 for none.
std::uint8_t edges_at(const Area& area, Pixel point, float tolerance);

// The sides whose edge line a pixel lies on or beyond: x ≤ left, x ≥ right, y ≤ top, y ≥ bottom.
std::uint8_t outside_edges(const Area& area, Pixel point);

enum class ResizeDirection : std::uint8_t {
    None = 0,
    Horizontal = 1,
    Vertical = 2,
    DiagonalDown = 3,  // top-left to bottom-right
    DiagonalUp = 4,    // top-right to bottom-left
};

// One side gives a horizontal or vertical resize, a corner a diagonal one; anything else none.
ResizeDirection resize_direction(std::uint8_t edges);

}  // namespace brivanta::area_selection
