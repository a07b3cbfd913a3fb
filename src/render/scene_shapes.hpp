#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "annotation/object.hpp"
#include "render/raster.hpp"
#include "render/stroke_coverage.hpp"
#include "vector/vector_path.hpp"

// The object-level coverage rasterisers of the scene: pixel bounds, strokes and shape layers.
namespace brivanta::render {

// The object's points as geometry points.
std::vector<core::PointF> object_points(const annotation::AnnotationObject& object);

// Four points turned with the object (about the centre of its unrotated bounds), in the same
// order; an object without rotation leaves them as they are.
std::array<core::PointF, 4> rotate_corners_with_object(const std::array<core::PointF, 4>& corners,
                                                           const annotation::AnnotationObject& object);

// The canvas bounds of a rectangle of the object's unrotated space, turned with the object.
core::RectF rotated_region_bounds(const annotation::AnnotationObject& object, const annotation::RegionRect& region);

// The pixels the object's raster layer covers: its visual bounds grown by a margin for its tool.
std::optional<PixelRect> annotation_pixel_bounds(const annotation::AnnotationObject& object,
                                                         const PixelRect& canvas);

// The unrotated outline turned by the object's rotation.
std::vector<vector::LineSegment> annotation_rotated_outline_segments(const annotation::AnnotationObject& object);

// The stroke of an object (dashed where the style asks; a dashed arrow keeps a solid head).
CoverageMask rasterize_stroke_coverage(const annotation::AnnotationObject& object, const PixelRect& rect);

// A vector layer's coverage inside `target`, or none when it does not reach it.
std::optional<CoverageMask> rasterize_vector_layer_coverage(const PixelRect& target,
                                                            const vector::VectorPath& path,
                                                            std::span<const vector::LineSegment> segments,
                                                            const annotation::AnnotationStyle& style, bool arrow);

// A shape drawn into a straight-alpha image of its pixel bounds.
std::optional<std::pair<PixelRect, BgraImage>> rasterize_shape_layer(
    const annotation::AnnotationObject& object, const PixelRect& canvas);

}  // namespace brivanta::render
