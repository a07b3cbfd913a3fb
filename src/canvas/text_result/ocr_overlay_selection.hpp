#pragma once

#include <array>
#include <optional>
#include <span>

#include "core/geometry.hpp"

namespace brivanta::canvas {

// The bounding rectangle of every corner of the quads. Nothing for an empty list, a coordinate
// that is not finite, or a zero width or height.
std::optional<core::RectF>
quads_bounding_rect(std::span<const std::array<core::PointF, 4>> quads);

// The area of the OCR overlay's current selection: `given` when present, else the bounds of the
// boxes that cover the selected text (as the text layer reports them), else nothing.
std::optional<core::RectF>
selection_rect_or_bounds(std::optional<core::RectF> given,
                         std::span<const std::array<core::PointF, 4>> selection_boxes);

}  // namespace brivanta::canvas
