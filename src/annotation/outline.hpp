#pragma once

#include <array>
#include <optional>
#include <vector>

#include "annotation/object.hpp"
#include "core/geometry.hpp"
#include "vector/vector_path.hpp"
#include "annotation/effect_shape.hpp"

namespace brivanta::annotation {

using vector::LineSegment;
using vector::VectorPath;

// The handle points of an object on the canvas.
std::vector<Point> annotation_path_points(const AnnotationObject& object);
// The outline path in the object's unrotated frame.
VectorPath annotation_vector_path(const AnnotationObject& object);
// The outline path turned by the object's rotation.
VectorPath annotation_rotated_path(const AnnotationObject& object);
// Flattened line segments in the unrotated frame that hit testing walks.
std::vector<LineSegment> annotation_outline_segments(const AnnotationObject& object);
// The shape of a Mosaic or Blur area without effect regions.
std::optional<EffectShape> annotation_effect_shape(const AnnotationObject& object);
// The turned corners of every effect region.
std::vector<std::array<Point, 4>> annotation_effect_quads(const AnnotationObject& object);

// Whether a canvas point hits the object within `tolerance` pixels; `interior_counts` makes the
// inside of closed outlines hit as well.
bool annotation_hit_test(const AnnotationObject& object, Point point, float tolerance, bool interior_counts);
// The smallest distance from `point` to the polyline through `points`; infinity for fewer than two.
float polyline_distance(const std::vector<Point>& points, Point point);
// Whether a Text or Watermark object lies under the pixel.
bool annotation_text_probe(int x, int y, const AnnotationObject& object);

}  // namespace brivanta::annotation
