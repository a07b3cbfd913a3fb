#pragma once

#include <cstdint>
#include <optional>

#include "area_selection/area.hpp"

// The wheel's resizing of an area, in whole steps of one pixel a side (the host turns notches
// into steps).
namespace brivanta::area_selection {

// Every side moves out by `steps` (in for a negative count): the area grows up to the canvas,
// shifted to stay on it, and shrinks down to one pixel a side at the least. None when the canvas
// is not at the origin with a positive size or the area does not fit it.
std::optional<Area> grow_area(const Area& area, std::int32_t steps, const Area& canvas);

// The wheel over an area: the edges under the pointer (`edges_at` with the tolerance) move out by
// `steps`, each kept between the canvas and one pixel from its opposite; from inside, all four
// sides move by as many steps as every one of them can. None when the pointer is on neither.
std::optional<Area> step_area(const Area& area, Pixel pointer, std::int32_t steps, float tolerance, const Area& canvas);

}  // namespace brivanta::area_selection
