/*
 * Creates, grows, checks, compares and reshapes annotation objects as plain values. A new object
 * starts with one point, or two for a straight highlighter, and takes pointer points either as a
 * growing trail or as an end that keeps being replaced. The validity check is separate from
 * drawing, so an object may be invalid while it grows. It sends objects with effect regions down
 * their own path and judges the rest by tool. Arrow nodes share the point list: start, end and an
 * optional bend, in that order.
 */
#include "annotation/object.hpp"

#include <cmath>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "annotation/object_geometry.hpp"

namespace brivanta::annotation {

namespace {

// Tools whose pointer points are appended as a trail; for the others the second point is
// overwritten as the pointer moves.
bool is_stroke_capture(const AnnotationObject& object) {
    switch (object.tool) {
    case Tool::Pen:
    case Tool::Polyline:
    case Tool::MosaicBrush:
    case Tool::BlurBrush:
    case Tool::LocalFill:
    case Tool::PixelEraser: return true;
    case Tool::Highlighter: return object.style.highlighter_shape == HighlighterShape::Freehand;
    default: return false;
    }
}

bool is_straight_highlighter(const AnnotationObject& object) {
    return object.tool == Tool::Highlighter && object.style.highlighter_shape == HighlighterShape::Line;
}

// Blank once Unicode white space is trimmed from both ends.
bool is_blank(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT gives a negative value for malformed UTF-8, which therefore counts as content,
        // not as blank.
        if (c < 0 || !u_isUWhiteSpace(c)) return false;
    }
    return true;
}

bool regions_are_sane(const std::vector<RegionRect>& regions) {
    if (regions.empty() || regions.size() > kMaxEffectRegions) return false;
    for (const RegionRect& r : regions) {
        if (!region_is_sane(r)) return false;
    }
    return true;
}

// The caller must have checked that effect_regions is set, since it is dereferenced here without a
// test.
bool effect_object_is_valid(const AnnotationObject& object) {
    if (!is_composite_effect_tool(object.tool)) return false;
    const auto& regions = object.effect_regions->regions;
    if (!regions || !regions_are_sane(*regions)) return false;
    const float opacity = object.style.opacity;
    if (!std::isfinite(object.rotation) || !std::isfinite(opacity) || opacity < 0.0F || opacity > 1.0F) {
        return false;
    }
    const Rect bounds = annotation_bounds(object);
    if (!std::isfinite(bounds.width) || !(bounds.width > 0.0F) || !std::isfinite(bounds.height) ||
        !(bounds.height > 0.0F)) {
        return false;
    }
    const RotationRecord rotation = rotation_about(rect_centre(bounds), object.rotation);
    for (const RegionRect& r : *regions) {
        const Point corners[] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
        float left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
        for (const Point& corner : corners) {
            // Finite corners can still overflow once turned, so the turned points are tested as
            // well.
            const Point p = object.rotation == 0.0F ? corner : rotate_point(rotation, corner);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
            left = std::min(left, p.x), right = std::max(right, p.x);
            top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
        // Both edges can be finite while the distance between them is not: from -3e38 to 3e38 is
        // 6e38, past the largest float of about 3.4e38.
        if (!std::isfinite(right - left) || !std::isfinite(bottom - top)) return false;
    }
    return true;
}

bool points_are_finite(const std::vector<Point>& points) {
    for (const Point& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
    return true;
}

bool shared_regions_equal(const SharedRegions& a, const SharedRegions& b) {
    // Compared by content even when shared, so a NaN inside is unequal to itself.
    if (!a || !b) return a == b;
    return *a == *b;
}

}  // namespace

// The far edges are tested too, because x and width can both be finite and still add up to
// infinity.
bool region_is_sane(const RegionRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
           r.width > 0.0F && r.height > 0.0F && std::isfinite(r.x + r.width) && std::isfinite(r.y + r.height);
}

AnnotationObject new_annotation_object(Tool tool, Point start, const AnnotationStyle& style) {
    AnnotationObject object;
    object.tool = tool;
    object.style = style;
    object.points.push_back(start);
    // Both ends begin at the start point, so the line already has its two points before the
    // pointer moves.
    if (is_straight_highlighter(object)) object.points.push_back(start);
    return object;
}

void annotation_push_point(AnnotationObject& object, Point point) {
    auto& points = object.points;
    if (is_stroke_capture(object)) {
        if (points.empty()) {
            points.push_back(point);
            return;
        }
        // Measured from the last kept point, so small moves that are skipped add up until one is
        // far enough to be kept.
        const float distance = std::hypot(point.x - points.back().x, point.y - points.back().y);
        const float minimum = object.tool == Tool::Pen ? 0.25F : 1.0F;
        if (distance >= minimum) points.push_back(point);  // NaN compares false: ignored
        return;
    }
    if (points.size() < 2) {
        points.push_back(point);
        return;
    }
    // The end follows the pointer. A third point, such as an arrow's bend, stays as it is, except
    // on a straight highlighter, which is cut back to two.
    points[1] = point;
    if (is_straight_highlighter(object)) points.resize(2);
}

bool annotation_is_valid(const AnnotationObject& object) {
    // Rich text is accepted on the text tool alone, and a true result from validate_rich_text is a
    // refusal.
    if (object.rich && (object.tool != Tool::Text || validate_rich_text(*object.rich, object.text))) return false;
    if (object.tool == Tool::Rectangle && object.style.rectangle_radii) {
        for (const float radius : *object.style.rectangle_radii) {
            if (!std::isfinite(radius) || radius < 0.0F) return false;
        }
    }
    // Effect regions settle the result here, so the tool rules below are skipped for such an
    // object.
    if (object.effect_regions) return effect_object_is_valid(object);
    if (!is_object_tool(object.tool)) return false;
    if (object.tool == Tool::LocalFill) {
        // A fill with resolved regions needs no points; a stroke fill needs finite points and a
        // width from 1 to 50.
        if (!object.fill_geometry.is_stroke()) {
            const auto& regions = *object.fill_geometry.regions;
            if (regions.empty()) return false;
            for (const RegionRect& r : regions) {
                if (!region_is_sane(r)) return false;
            }
            return true;
        }
        const float width = object.style.width;
        return !object.points.empty() && std::isfinite(width) && width >= 1.0F && width <= 50.0F &&
               points_are_finite(object.points);
    }
    if (object.points.empty()) return false;
    if (is_box_sized_tool(object.tool)) {
        const Rect b = annotation_bounds(object);
        return b.width >= 2.0F && b.height >= 2.0F;
    }
    switch (object.tool) {
    case Tool::Arrow:
        // Measured from start to end, so a distant bend does not make up for a shaft that is too
        // short.
        return object.points.size() >= 2 &&
               std::hypot(object.points[1].x - object.points[0].x, object.points[1].y - object.points[0].y) >= 2.0F;
    case Tool::Polyline: {
        if (object.points.size() < 2) return false;
        const Rect b = annotation_bounds(object);
        // One side is enough, so a level or upright line is not refused for being thin.
        return b.width >= 2.0F || b.height >= 2.0F;
    }
    case Tool::Text:
    case Tool::Watermark: return !is_blank(object.text);
    default: return true;
    }
}

bool annotation_equals(const AnnotationObject& a, const AnnotationObject& b) {
    if (!(a.rotation == b.rotation) || a.tool != b.tool || a.points != b.points) return false;
    if (!annotation_style_equals(a.style, b.style) || a.text != b.text) return false;
    if (a.fill_geometry.is_stroke() != b.fill_geometry.is_stroke() ||
        !shared_regions_equal(a.fill_geometry.regions, b.fill_geometry.regions)) {
        return false;
    }
    if (a.effect_regions.has_value() != b.effect_regions.has_value()) return false;
    if (a.effect_regions && (a.effect_regions->managed != b.effect_regions->managed ||
                             !shared_regions_equal(a.effect_regions->regions, b.effect_regions->regions))) {
        return false;
    }
    // If either side has no rich text the pointers are compared, so the two match just when
    // neither has any.
    if (!a.rich || !b.rich) return a.rich == b.rich;
    return *a.rich == *b.rich;
}

// The validity check also requires a composite effect tool, so a managed flag on an object of
// another tool does not pass.
bool annotation_is_managed_effect(const AnnotationObject& object) {
    return object.rotation == 0.0F && object.effect_regions && object.effect_regions->managed &&
           annotation_is_valid(object) && object.effect_regions->regions &&
           regions_are_sane(*object.effect_regions->regions);
}

Point annotation_arrow_bend(const AnnotationObject& arrow) {
    const auto& p = arrow.points;
    if (p.size() >= 3) return p[2];
    if (p.size() == 2) return {(p[0].x + p[1].x) * 0.5F, (p[0].y + p[1].y) * 0.5F};
    // With an empty list at() throws, where plain indexing would be undefined behaviour.
    return p.at(0);
}

void annotation_set_arrow_node(AnnotationObject& arrow, std::size_t index, Point point) {
    auto& p = arrow.points;
    // Without a shaft, or with an unknown node, the arrow is left unchanged.
    if (p.size() < 2 || index > 2) return;
    if (index == 2) {
        // A straight arrow has no stored bend; moving it adds the third point.
        if (p.size() == 2) {
            p.push_back(point);
        } else {
            p[2] = point;
        }
        return;
    }
    if (p.size() == 2) {
        p[index] = point;
        return;
    }
    // Express the bend in the shaft's own frame (t across, u along), move the node, map it back.
    const Point s = p[0], e = p[1], b = p[2];
    const float dx = e.x - s.x;
    const float dy = e.y - s.y;
    const float r = dx * dx + dy * dy;
    // These values stay for a shaft of 0.01 pixels or less, where dividing by r would be unstable:
    // the bend then goes to the middle of the new shaft.
    float t = 0.0F;
    float u = 0.5F;
    if (r > 0.0001F) {
        // Dividing by the squared length turns the bend's offset into fractions of the shaft. With
        // s (0, 0), e (10, 0) and b (5, 5), r is 100 and both t and u are 0.5.
        t = ((b.y - s.y) * dx - (b.x - s.x) * dy) / r;
        u = ((b.x - s.x) * dx + (b.y - s.y) * dy) / r;
    }
    p[index] = point;
    // Read after the node was written, so one end is new and the other is the old one.
    const Point s2 = p[0], e2 = p[1];
    // In the example, moving the end to (20, 0) puts the bend at (10, 10): it scales and turns
    // with the shaft.
    p[2] = {s2.x + (e2.x - s2.x) * u - (e2.y - s2.y) * t, s2.y + (e2.x - s2.x) * t + (e2.y - s2.y) * u};
}

bool text_is_blank(std::string_view text) { return is_blank(text); }

}  // namespace brivanta::annotation
