#pragma once

#include <optional>
#include <vector>

#include "annotation/object.hpp"
#include "render/geometry.hpp"
#include "render/vector_path.hpp"

// The outline queries the renderer needs of an annotation object. They belong with the object
// model's geometry; they live here until the model provides them, and then give way to it.
namespace brivanta::annotation_outline {

using annotation::AnnotationObject;
using geometry::EffectShape;
using geometry::PointF;
using vector_path::LineSegment;
using vector_path::VectorPath;

PointF to_point(annotation::Point p);
std::vector<PointF> object_points(const AnnotationObject& object);

// The outline path in the object's unrotated frame (empty for tools without one).
VectorPath annotation_vector_path(const AnnotationObject& object);
// The outline turned by the object's rotation about the centre of its unrotated bounds.
VectorPath annotation_rotated_path(const AnnotationObject& object);
// Straight outline segments in the unrotated frame (hit tests and coverage).
std::vector<LineSegment> annotation_unrotated_outline(const AnnotationObject& object);
// The canvas bounds of a rectangle of the object's unrotated space, turned with the object.
geometry::RectF rotated_region_bounds(const AnnotationObject& object, const annotation::RegionRect& region);

// The area of a plain Mosaic or Blur rectangle, or none.
std::optional<EffectShape> effect_shape_of(const AnnotationObject& object);

}  // namespace brivanta::annotation_outline
