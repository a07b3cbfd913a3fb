#pragma once

#include <cstdint>

#include "capture_view/capture_view.hpp"

// Rounding the finished capture's corners by dragging one of the four handles just inside the
// selection's corners: the view's side of the drag (the canvas draws the handles and the drag's
// overlay). The radius grows by half the pointer's travel along the corner's inward diagonal.
namespace brivanta::capture_view {

// Whether the handles are offered: an area with the Crop tool, nothing open, pressed or dragged,
// and an editor at rest with no lasso or crop mask (the finish is editable).
bool selection_radius_handles_allowed(const CaptureView& view);

// Starts the drag of `corner` (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left) at `point`
// (canvas pixels) from the current corner radius; false when the handles are not offered.
bool begin_selection_radius_drag(CaptureView& view, std::uint8_t corner, core::PointF point);
// The finish radius for the pointer at `point`: the start radius plus half the travel along the
// corner's inward diagonal, whole pixels, 0 at least and at most 60 and half the shorter side of
// the area. True while a drag runs and the finish took the value.
bool move_selection_radius_drag(CaptureView& view, core::PointF point);
// Any other pointer event ends the drag.
void end_selection_radius_drag(CaptureView& view);

}  // namespace brivanta::capture_view
