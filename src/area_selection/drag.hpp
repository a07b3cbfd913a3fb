#pragma once

#include <cstdint>
#include <optional>

#include "area_selection/area.hpp"

// The gestures that make, move and resize an area: each follows the pointer from its press and
// keeps the result on the canvas. A host holds the gesture while the button is down, sets its
// area from `drag_area` on every move, and on a cancel puts `start_area` back.
namespace brivanta::area_selection {

enum class DragMode : std::uint8_t {
    New = 0,           // a new area between the press and the pointer
    Move = 1,          // the area follows the pointer's offset from the press, its size kept
    Edges = 2,         // the named edges go to the pointer
    EdgesByDelta = 3,  // the named edges follow the pointer's offset from the press
};

// `start_area` is where the gesture began and what a cancel restores: none for a new area that
// replaces nothing. `edges` is a `kEdge…` bit set for the two edge modes.
struct AreaDrag {
    std::optional<Area> start_area;
    DragMode mode = DragMode::New;
    std::uint8_t edges = 0;
    Pixel press;
};

// The area whose named edges moved to the point, clamped like a new area: an edge dragged past
// its opposite flips the area.
Area resize_by_edges(const Area& area, std::uint8_t edges, Pixel point, const Area& canvas);

// The point the named edges move to when they follow the pointer's offset from the press: the
// named corner (the right and bottom edges where no left or top one is named) plus that offset.
Pixel anchor_by_edges(const Area& area, std::uint8_t edges, Pixel press, Pixel point);

// The area moved by the pointer's offset from the press, held inside the canvas (at its origin
// when the area is the larger).
Area move_area(const Area& area, Pixel press, Pixel point, const Area& canvas);

// The area the gesture gives with the pointer at `point`. A gesture without a start area makes a
// new one whatever its mode. The result may be empty (a new area not yet opened, an edge dragged
// onto its opposite); each host decides what an empty one means.
Area drag_area(const AreaDrag& drag, Pixel point, const Area& canvas);

// The gesture a press starts on an area drawn with handles (the first surface): a handle's edges
// by delta, inside a move, elsewhere a new area that replaces the old one.
AreaDrag drag_from_handles(const std::optional<Area>& area, Pixel press, float tolerance);

// The gesture a press starts on an area drawn by its edges (the editor's Crop tool): the
// edges under the press, inside a move, outside the sides the press lies beyond.
AreaDrag drag_from_edges(const Area& area, Pixel press, float tolerance);

}  // namespace brivanta::area_selection
