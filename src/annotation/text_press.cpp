/*
 * Answers yes-or-no questions about where a point lies relative to a pixel region, one object or a
 * list of entries, and changes none of them. The body test rules out the handle points first, so a
 * press near a handle does not count as body.
 */
#include "annotation/text_press.hpp"

#include <cmath>

#include "annotation/geometry.hpp"
#include "annotation/outline.hpp"

namespace brivanta::annotation {

bool point_outside_region(Point point, const raster::PixelRect& region, std::uint32_t image_width,
                          std::uint32_t image_height) {
    if (!raster::region_fits_within(region, image_width, image_height)) return true;
    const double x = std::round(static_cast<double>(point.x));
    const double y = std::round(static_cast<double>(point.y));
    // Rounding goes to the nearest pixel first: with x 10 and width 5, 14.4 is inside as 14 and
    // 14.5 is outside as 15. The negated test also puts a NaN coordinate outside.
    return !(x >= region.x && x < static_cast<double>(region.x) + region.width && y >= region.y &&
             y < static_cast<double>(region.y) + region.height);
}

bool point_near_object_points(Point point, float tolerance, const AnnotationObject& object) {
    for (const Point& handle : annotation_path_points(object)) {
        if (std::hypot(point.x - handle.x, point.y - handle.y) <= tolerance) return true;
    }
    return false;
}

bool text_body_contains_point(const AnnotationObject& object, Point point, float tolerance, float scale) {
    if (object.tool != Tool::Text || point_near_object_points(point, tolerance, object)) return false;
    Rect box = annotation_bounds(object);
    // With scale 1, a box from 10 to 30 shrinks to 14 to 26. At 8 × scale or less on either side
    // nothing would remain, so the box keeps its full size.
    if (box.width > 8 * scale && box.height > 8 * scale) {
        box = {box.x + 4 * scale, box.y + 4 * scale, box.width - 8 * scale, box.height - 8 * scale};
    }
    // The point is turned back instead of the box, so plain interval tests suffice.
    const Point p = annotation_unrotate_point(object, point);
    return box.x <= p.x && p.x <= box.x + box.width && box.y <= p.y && p.y <= box.y + box.height;
}

bool any_text_object_hit(const std::vector<DocumentEntry>& entries, ObjectId excluded, Point point, float tolerance) {
    for (const DocumentEntry& entry : entries) {
        if (entry.id == excluded) continue;
        const Tool tool = entry.object.tool;
        if ((tool == Tool::Text || tool == Tool::Watermark) && annotation_hit_test(entry.object, point, tolerance, true)) {
            return true;
        }
    }
    return false;
}

}  // namespace brivanta::annotation
