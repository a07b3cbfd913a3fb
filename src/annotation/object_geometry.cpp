/*
 * Measures annotation objects, upright and turned, and moves, turns, scales or fits them by
 * changing points, effect regions and style. Coordinates are stored unturned with an angle beside
 * them, and the turn is applied about the centre of the box that annotation_bounds measures. That
 * centre is derived rather than stored, so an edit that changes the box also moves the pivot,
 * which is why annotation_fit_to_rect ends by re-anchoring the rotation. Effect regions sit in a
 * shared list that is copied before it is changed, so another holder of the list keeps its values.
 */
#include "annotation/object_geometry.hpp"

#include "annotation/outline.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::annotation {

namespace {

// Least divisor when an effect is fitted to a new box; a box of zero width or height would
// otherwise divide by zero.
constexpr float kTinyExtent = 1.1920929e-7F;  // 2^-23

bool finite(float value) { return std::isfinite(value); }

bool is_effect(const AnnotationObject& object) { return object.effect_regions.has_value(); }

}  // namespace

Rect region_union_bounds(const std::vector<RegionRect>& regions) {
    if (regions.empty()) return {};
    float left = std::numeric_limits<float>::infinity();
    float top = left;
    float right = -left;
    float bottom = -left;
    for (const RegionRect& r : regions) {
        // Both edges enter both extremes, so a region of negative width is still covered: x 10
        // with width -4 gives left 6 and right 10.
        left = std::min({left, r.x, r.x + r.width});
        right = std::max({right, r.x, r.x + r.width});
        top = std::min({top, r.y, r.y + r.height});
        bottom = std::max({bottom, r.y, r.y + r.height});
    }
    if (!finite(left)) return {};
    return {left, top, right - left, bottom - top};
}

namespace {

// Copy on write: the regions list of an effect, privately owned before it changes.
std::vector<RegionRect>& own_effect_regions(AnnotationObject& object) {
    // Dereferences the list, so it must not be null. The returned reference outlives the move
    // below, because the move hands over ownership and leaves the vector where it is.
    auto copy = std::make_shared<std::vector<RegionRect>>(*object.effect_regions->regions);
    auto& regions = *copy;
    object.effect_regions->regions = std::move(copy);
    return regions;
}

template <class F>
void map_effect_regions(AnnotationObject& object, F&& map) {
    // An effect may come without a list, and own_effect_regions would dereference the null
    // pointer.
    if (!object.effect_regions->regions) return;
    for (RegionRect& region : own_effect_regions(object)) map(region);
}

void shift_points(AnnotationObject& object, float dx, float dy) {
    for (Point& p : object.points) {
        p.x += dx;
        p.y += dy;
    }
}

// Moves effect regions by d when it is finite, clearing `managed` for a real move.
void shift_effect_regions(AnnotationObject& object, float dx, float dy) {
    // The shift is not tested for NaN or infinity here; both callers do that first.
    map_effect_regions(object, [&](RegionRect& r) {
        r.x += dx;
        r.y += dy;
    });
    // A zero shift leaves `managed` as it was, though the list has been copied all the same.
    if (dx != 0.0F || dy != 0.0F) object.effect_regions->managed = false;
}

// The box of a path that has any segment.
std::optional<Rect> path_box(const VectorPath& path) {
    // No value tells the caller to fall back to another box, for example for an arrow with a
    // single point, whose path stays empty.
    if (path.segments.empty()) return std::nullopt;
    return vector::vector_path_bounds(path);
}

Rect box_of_corners(const std::array<Point, 4>& corners) {
    float left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (const Point& c : corners) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    return {left, top, right - left, bottom - top};
}

}  // namespace

RotationRecord rotation_about(Point centre, float degrees) {
    const float radians = degrees * kDegreesToRadians;
    return {centre.x, centre.y, std::cos(radians), std::sin(radians)};
}

// With centre (0, 0) and 90 degrees, (10, 0) lands near (0, 10), a clockwise turn on a screen
// where y grows downwards.
Point rotate_point(const RotationRecord& r, Point p) {
    return {(p.x - r.cx) * r.cos + r.cx - (p.y - r.cy) * r.sin, (p.y - r.cy) * r.cos + (p.x - r.cx) * r.sin + r.cy};
}

// The inverse of rotate_point: the sine terms change sign, which equals a turn by the negative
// angle. Hit tests use it to bring a point into the object's unturned coordinates.
Point unrotate_point(const RotationRecord& r, Point p) {
    return {(p.x - r.cx) * r.cos + r.cx + (p.y - r.cy) * r.sin, (p.y - r.cy) * r.cos + r.cy - (p.x - r.cx) * r.sin};
}

Point rect_centre(const Rect& rect) { return {rect.x + rect.width * 0.5F, rect.y + rect.height * 0.5F}; }

Rect points_box(const std::vector<Point>& points) {
    float left = std::numeric_limits<float>::infinity();
    float top = left;
    float right = -left;
    float bottom = -left;
    for (const Point& p : points) {
        // Comparisons with NaN are false, so NaN coordinates are skipped.
        if (p.x < left) left = p.x;
        if (p.x > right) right = p.x;
        if (p.y < top) top = p.y;
        if (p.y > bottom) bottom = p.y;
    }
    // Without a usable number on one axis the start values remain, with left at plus and right at
    // minus infinity, and the zero box is returned.
    if (!(left <= right) || !(top <= bottom)) return {};
    return {left, top, right - left, bottom - top};
}

Rect annotation_bounds(const AnnotationObject& object) {
    // Tested before the tool, so an object with effect regions is measured by them whatever its
    // tool and points are.
    if (is_effect(object)) {
        return object.effect_regions->regions ? region_union_bounds(*object.effect_regions->regions) : Rect{};
    }
    // Arrow heads and smoothed curves reach beyond the points, so these two measure their path.
    if (object.tool == Tool::Arrow || object.tool == Tool::Polyline) {
        // Rectangles, ellipses and the other box shapes get their path from annotation_bounds, so
        // adding one of them to this condition would recurse without end.
        if (auto box = path_box(annotation_vector_path(object))) return *box;
    }
    if (object.tool == Tool::LocalFill && !object.fill_geometry.is_stroke()) {
        return region_union_bounds(*object.fill_geometry.regions);
    }
    if (object.points.empty()) return {};
    if (object.tool == Tool::Serial) {
        // A Serial is a disc about its first point with a radius of 0.8 times the font size: size
        // 20 gives a 32 by 32 box starting 16 left of and above the point. annotation_hit_test and
        // annotation_fit_to_rect rely on the same ratio.
        const float half = 0.8F * object.style.font_size;
        const Point c = object.points[0];
        return {c.x - half, c.y - half, 1.6F * object.style.font_size, 1.6F * object.style.font_size};
    }
    return points_box(object.points);
}

RotationRecord annotation_rotation(const AnnotationObject& object) {
    // Measures the object on each call, so code that turns many points should take the record once
    // and use rotate_point.
    return rotation_about(rect_centre(annotation_bounds(object)), object.rotation);
}

Point annotation_rotate_point(const AnnotationObject& object, Point point) {
    if (object.rotation == 0.0F) return point;
    return rotate_point(annotation_rotation(object), point);
}

Point annotation_unrotate_point(const AnnotationObject& object, Point point) {
    if (object.rotation == 0.0F) return point;
    return unrotate_point(annotation_rotation(object), point);
}

Rect annotation_rotated_bounds(const AnnotationObject& object) {
    const Rect b = annotation_bounds(object);
    if (object.rotation == 0.0F) return b;
    // These tools are measured along their turned path, since turning the corners of the upright
    // box would give a diagonal stroke more room than it fills.
    if (object.tool == Tool::Arrow || object.tool == Tool::Pen || object.tool == Tool::Highlighter ||
        object.tool == Tool::Polyline) {
        if (auto box = path_box(annotation_rotated_path(object))) return *box;
    }
    // The rest take the box of the four turned corners: 40 by 20 at 90 degrees becomes about 20 by
    // 40 around the same centre.
    const RotationRecord r = rotation_about(rect_centre(b), object.rotation);
    return box_of_corners({rotate_point(r, {b.x, b.y}), rotate_point(r, {b.x + b.width, b.y}),
                           rotate_point(r, {b.x + b.width, b.y + b.height}), rotate_point(r, {b.x, b.y + b.height})});
}

Rect annotation_visual_bounds(const AnnotationObject& object) {
    // Rounded corners do not reach the sharp corners of the box, so the turned path of a filled
    // rectangle can give a tighter box than annotation_rotated_bounds.
    if (object.tool == Tool::Rectangle && object.style.filled) {
        if (auto box = path_box(annotation_rotated_path(object))) return *box;
    }
    return annotation_rotated_bounds(object);
}

void annotation_translate(AnnotationObject& object, float dx, float dy) {
    if (is_effect(object)) {
        // An effect refuses the whole move before its regions or points change, so the two cannot
        // drift apart.
        if (!finite(dx) || !finite(dy)) return;
        shift_effect_regions(object, dx, dy);
    }
    shift_points(object, dx, dy);
}

// Splits a turn about a foreign pivot in two: the centre is carried round the pivot by a plain
// shift, and the angle is added to the stored rotation. Turning centre (10, 0) about (0, 0) by 90
// degrees shifts the object by about (-10, 10).
void annotation_rotate_about(AnnotationObject& object, Point pivot, float degrees) {
    if (!finite(degrees) || std::fabs(degrees) < 0.0001F) return;
    if (is_effect(object)) {
        if (!finite(pivot.x) || !finite(pivot.y)) return;
        // Cleared here as well, because a turn about the object's own centre has no shift and
        // shift_effect_regions would then keep the flag.
        object.effect_regions->managed = false;
    }
    const Point c = rect_centre(annotation_bounds(object));
    const Point turned = rotate_point(rotation_about(pivot, degrees), c);
    const float dx = turned.x - c.x;
    const float dy = turned.y - c.y;
    const bool finite_shift = finite(dx) && finite(dy);
    if (is_effect(object) && finite_shift) shift_effect_regions(object, dx, dy);
    if (!is_effect(object) || finite_shift) shift_points(object, dx, dy);
    // Brings the sum into -180 up to but excluding 180: 170 + 30 becomes 380, then 20, then -160.
    // fmod keeps the sign, so -170 - 30 becomes -20, is lifted to 340 and ends at 160.
    float r = std::fmod(degrees + object.rotation + 180.0F, 360.0F);
    if (r < 0.0F) r += 360.0F;
    r -= 180.0F;
    // Rounding dust becomes exactly zero, since the shortcuts for upright objects compare the
    // rotation with 0.0F.
    object.rotation = std::fabs(r) < 0.0001F ? 0.0F : r;
}

void annotation_scale_about(AnnotationObject& object, Point pivot, float factor) {
    if (is_effect(object)) {
        if (factor == 1.0F) return;
        // Refused before anything changes; the negated comparison covers zero and negative
        // factors.
        if (!finite(pivot.x) || !finite(pivot.y) || !finite(factor) || !(factor > 0.0F)) return;
        map_effect_regions(object, [&](RegionRect& r) {
            r = {(r.x - pivot.x) * factor + pivot.x, (r.y - pivot.y) * factor + pivot.y, r.width * factor,
                 r.height * factor};
        });
        object.effect_regions->managed = false;
    }
    for (Point& p : object.points) p = {(p.x - pivot.x) * factor + pivot.x, (p.y - pivot.y) * factor + pivot.y};
    AnnotationStyle& s = object.style;
    // Style lengths grow with the shape, but a Spotlight keeps its width.
    if (object.tool != Tool::Spotlight) s.width *= factor;
    if (is_text_sized_tool(object.tool)) {
        s.font_size *= factor;
        s.text.outline_width *= factor;
        s.text.background_radius *= factor;
    }
    s.radius *= factor;
    if (s.rectangle_radii) {
        for (float& radius : *s.rectangle_radii) radius *= factor;
    }
    s.effect_radius *= factor;
}

AnnotationObject annotation_fit_to_rect(const AnnotationObject& object, const Rect& target) {
    const Rect b = annotation_bounds(object);
    const bool effect = is_effect(object);
    // An effect comes back unchanged for its own box or for a target that is not finite or has no
    // area.
    if (effect && (target == b || !finite(target.x) || !finite(target.y) || !finite(target.width) ||
                   target.width <= 0.0F || !finite(target.height) || !(target.height > 0.0F))) {
        return object;
    }
    AnnotationObject fitted = object;
    if (effect) {
        const float sx = std::max(b.width, kTinyExtent);
        const float sy = std::max(b.height, kTinyExtent);
        map_effect_regions(fitted, [&](RegionRect& r) {
            r = {(r.x - b.x) / sx * target.width + target.x, (r.y - b.y) / sy * target.height + target.y,
                 r.width * target.width / sx, r.height * target.height / sy};
        });
        if (!(target == b)) fitted.effect_regions->managed = false;
    }
    if (object.tool == Tool::Serial) {
        if (!fitted.points.empty()) fitted.points[0] = rect_centre(target);
        // Inverts the 1.6 of annotation_bounds, so a 32 by 48 target gives size 20. std::min
        // returns its first argument when a comparison fails, so a NaN width would win without the
        // test.
        fitted.style.font_size = std::isnan(target.width) ? target.height / 1.6F
                                                          : std::min(target.width, target.height) / 1.6F;
    } else {
        if (object.tool == Tool::Text || object.tool == Tool::Watermark) {
            // The font follows the height, but by at most four times and at least a quarter per
            // call: a box 20 high fitted to 100 asks for 5 and gets 4.
            fitted.style.font_size *= std::clamp(target.height / std::max(b.height, 1.0F), 0.25F, 4.0F);
        }
        // A level line has height 0; the floor keeps the division valid and puts its points on the
        // target's top edge.
        const float e = effect ? kTinyExtent : 1.0F;
        const float sx = std::max(b.width, e);
        const float sy = std::max(b.height, e);
        for (Point& p : fitted.points) {
            p = {(p.x - b.x) / sx * target.width + target.x, (p.y - b.y) / sy * target.height + target.y};
        }
    }
    // Needs the centre from before the change, hence b; the new centre is measured from the fitted
    // object.
    annotation_reanchor_rotation(fitted, rect_centre(b));
    return fitted;
}

void annotation_reanchor_rotation(AnnotationObject& object, Point old_centre) {
    if (object.rotation == 0.0F) return;
    const Point n = rect_centre(annotation_bounds(object));
    // Once the pivot has moved to n, each point would be drawn elsewhere; shifting by turned - n
    // cancels this. With 90 degrees, old centre (0, 0) and new centre (10, 0), the shift is about
    // (-10, 10).
    const Point turned = rotate_point(rotation_about(old_centre, object.rotation), n);
    annotation_translate(object, turned.x - n.x, turned.y - n.y);
}

}  // namespace brivanta::annotation
