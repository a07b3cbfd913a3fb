#pragma once

#include <cstdint>
#include <vector>

#include "annotation/document.hpp"
#include "render/raster.hpp"

namespace brivanta::annotation {

// Tests the editor uses to decide that a press of the Text tool lands in a text object.

// True when the region does not fit an image of the given size, or the rounded point lies outside it.
bool point_outside_region(Point point, const raster::PixelRect& region, std::uint32_t image_width,
                          std::uint32_t image_height);
// Whether the point is within `tolerance` of one of the object's handle points.
bool point_near_object_points(Point point, float tolerance, const AnnotationObject& object);
// Whether a press lands in the body of a Text object (not on its corner handles): inside its box,
// shrunk by 4 × scale on each side when the box is large enough, in the object's own frame.
bool text_body_contains_point(const AnnotationObject& object, Point point, float tolerance, float scale);
// Whether another Text or Watermark object than `excluded` is hit at the point, fill counted.
bool any_text_object_hit(const std::vector<DocumentEntry>& entries, ObjectId excluded, Point point, float tolerance);

}  // namespace brivanta::annotation
