#pragma once

#include "annotation/object.hpp"

namespace brivanta::annotation {

// Bounds share the region record's shape: x, y top-left, width, height.
using Rect = RegionRect;

// A turn about a centre: the single-precision cosine and sine of angle × 0.017453292.
struct RotationRecord {
    float cx = 0.0F;
    float cy = 0.0F;
    float cos = 1.0F;
    float sin = 0.0F;
};

inline constexpr float kDegreesToRadians = 0.017453292F;

RotationRecord rotation_about(Point centre, float degrees);
Point rotate_point(const RotationRecord& rotation, Point point);
Point unrotate_point(const RotationRecord& rotation, Point point);
Point rect_centre(const Rect& rect);
// The smallest box holding every point; NaN coordinates are skipped; empty gives (0, 0, 0, 0).
Rect points_box(const std::vector<Point>& points);

Rect annotation_bounds(const AnnotationObject& object);
RotationRecord annotation_rotation(const AnnotationObject& object);
Point annotation_rotate_point(const AnnotationObject& object, Point point);
Point annotation_unrotate_point(const AnnotationObject& object, Point point);
Rect annotation_rotated_bounds(const AnnotationObject& object);
Rect annotation_visual_bounds(const AnnotationObject& object);

void annotation_translate(AnnotationObject& object, float dx, float dy);
void annotation_rotate_about(AnnotationObject& object, Point pivot, float degrees);
void annotation_scale_about(AnnotationObject& object, Point pivot, float factor);
AnnotationObject annotation_fit_to_rect(const AnnotationObject& object, const Rect& target);

// After a change of a turned object's bounds: moves it so that its new centre lies where the old
// centre `old_centre` turns it, keeping the unchanged parts in place on screen. Upright objects stay.
void annotation_reanchor_rotation(AnnotationObject& object, Point old_centre);

// The box holding every corner of every region; (0, 0, 0, 0) for none or a non-finite left edge.
Rect region_union_bounds(const std::vector<RegionRect>& regions);

}  // namespace brivanta::annotation
