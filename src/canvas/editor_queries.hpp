#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "annotation/editor/editor.hpp"

// What the canvas reads of the annotation editor while drawing a frame: the rubber band, the
// selected objects and the radius being dragged (shown beside its handle).
namespace brivanta::canvas {

// The rubber band from its start to its current point (image pixels, positive size whichever way
// it was dragged); none outside a marquee gesture.
std::optional<core::RectF> editor_marquee_rect(const annotation::AnnotationEditor& editor);

// The ids of the multiple selection, in its order.
std::vector<annotation::ObjectId> editor_selected_ids(const annotation::AnnotationEditor& editor);

// While a radius drag (a press on a radius handle) edits a working copy: the radius it shows, the
// dragged corner's of a Rectangle with per-corner radii (corner 0 when the index is out of
// range), the effect radius of Mosaic and Blur, else the radius.
std::optional<float> editor_dragged_radius(const annotation::AnnotationEditor& editor);
// The dragged corner under the same condition.
std::optional<std::uint64_t> editor_dragged_corner(const annotation::AnnotationEditor& editor);

// Whether (x, y) (image pixels) lies within `tolerance` of the bend point of the focused arrow, as
// it shows on screen (turned with the arrow); a right click there straightens the arrow.
bool arrow_bend_point_hit(const annotation::AnnotationEditor& editor, float x, float y, float tolerance);

}  // namespace brivanta::canvas
