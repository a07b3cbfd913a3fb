#pragma once

#include <optional>
#include <vector>

#include "ui/box_model.hpp"

namespace brivanta::canvas {

// The boxes that darken the canvas round the chosen area (logical pixels, relative to the piece):
// the whole canvas without an area, else four boxes round it (top, left, right, bottom), every
// side clamped to at least 0, so an area touching an edge gives a box of width or height 0.
std::vector<ui::Bounds> dimming_boxes(ui::Size canvas, const std::optional<ui::Bounds>& area);

}  // namespace brivanta::canvas
