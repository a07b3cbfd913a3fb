/*
 * Turns an annotation object into geometry: curved paths with optional fill polygons, straight
 * line segments, rotated bounds and the area of an effect rectangle. annotation_vector_path builds
 * the shape from the object's unrotated bounds or its points, and the other outline functions
 * start from it where they can: annotation_rotated_path turns its result, and
 * annotation_unrotated_outline flattens it for the shape tools. Rotation goes through
 * annotation_rotate_point with the whole object, so the pivot comes from the object and not from
 * the path or region being turned. The functions only read the object and return new values.
 */
#include "render/annotation_outline.hpp"

#include <cmath>
#include <numbers>

#include "annotation/geometry.hpp"
#include "render/arrow_geometry.hpp"
#include "render/pencil.hpp"

namespace brivanta::annotation_outline {

namespace {

using annotation::Tool;
using vector_path::VectorSegment;

geometry::RectF to_rect(const annotation::Rect& r) { return {r.x, r.y, r.width, r.height}; }

// Adds the flattened path's piece starts as one fill polygon.
void add_fill(VectorPath& path) {
    std::vector<PointF> polygon;
    // Storing only the starts is enough because each piece ends where the next begins and the
    // polygon closes back to its first point. A path with gaps would lose the end points before
    // them.
    for (const LineSegment& piece : vector_path::flatten_vector_path(path)) polygon.push_back({piece.x0, piece.y0});
    path.fills.push_back(std::move(polygon));
}

VectorPath ellipse_path(const geometry::RectF& b) {
    const PointF centre{b.x + b.width / 2.0f, b.y + b.height / 2.0f};
    VectorPath path = vector_path::arc_vector_path(centre, b.width / 2.0f, b.height / 2.0f, 0.0f,
                                                   2.0f * std::numbers::pi_v<float>, 8);
    // The computed end of a full turn can differ from the start by rounding, so the start is
    // copied over it to close the outline exactly.
    path.segments.back().to = path.segments.front().from;
    return path;
}

// Ten points, 36 degrees apart from the top, alternate between the outer and inner radius. A unit
// star spans cos 18° = 0.9510565 to either side, 1 upwards and sin 54° = 0.809017 downwards, so
// the offsets and divisors stretch it to fill the bounds exactly. Point 0 lands at half the width
// and y 0, point 2 on the right edge.
VectorPath star_path(const geometry::RectF& b) {
    std::vector<PointF> points;
    for (int i = 0; i < 10; ++i) {
        const float angle = static_cast<float>(36 * i - 90) * 0.017453292f;
        const float radius = i % 2 == 0 ? 1.0f : 0.381966f;
        points.push_back({(std::cos(angle) * radius + 0.9510565f) / 1.902113f * b.width + b.x,
                          (std::sin(angle) * radius + 1.0f) / 1.809017f * b.height + b.y});
    }
    return vector_path::polyline_vector_path(points, false, true);
}

VectorPath arrow_path(const AnnotationObject& object) {
    if (object.points.size() < 2) return {};
    const auto& s = object.style;
    // The cast carries the number over unchanged, so the style's arrow head values and
    // ArrowHeadKind must keep the same numbering.
    const arrow_geometry::ArrowStyle style{s.width, static_cast<arrow_geometry::ArrowHeadKind>(s.arrow_head),
                                           s.arrow_start, s.arrow_end};
    return arrow_geometry::build_arrow_geometry(to_point(object.points[0]), to_point(object.points[1]),
                                                to_point(annotation::annotation_arrow_bend(object)), style);
}

std::vector<LineSegment> flattened_rounded_rect(const geometry::RectF& rect, float radius) {
    return vector_path::flatten_vector_path(vector_path::rounded_rect_vector_path(rect, radius));
}

}  // namespace

PointF to_point(annotation::Point p) { return {p.x, p.y}; }

std::vector<PointF> object_points(const AnnotationObject& object) {
    std::vector<PointF> points;
    points.reserve(object.points.size());
    for (const auto& p : object.points) points.push_back(to_point(p));
    return points;
}

VectorPath annotation_vector_path(const AnnotationObject& object) {
    const geometry::RectF bounds = to_rect(annotation::annotation_bounds(object));
    const auto& style = object.style;
    VectorPath path;
    // Cases that break out of the switch get their fill polygon after it; those that return
    // directly, such as the arrow and the freehand tools, never pass through add_fill here. The
    // order matters because the polygon is taken from the finished path.
    bool fill = false;
    switch (object.tool) {
        case Tool::Rectangle:
            // Per-corner radii, when present, replace the single radius altogether.
            if (style.rectangle_radii) {
                const float radii[4] = {(*style.rectangle_radii)[0], (*style.rectangle_radii)[1],
                                        (*style.rectangle_radii)[2], (*style.rectangle_radii)[3]};
                path = vector_path::rounded_rect_corners_vector_path(bounds, radii);
            } else {
                path = vector_path::rounded_rect_vector_path(bounds, style.radius);
            }
            fill = style.filled;
            break;
        case Tool::HighlighterRect:
            path = vector_path::rounded_rect_vector_path(bounds, style.radius);
            // This tool is filled whatever style.filled says.
            fill = true;
            break;
        case Tool::Ellipse:
            path = ellipse_path(bounds);
            fill = style.filled;
            break;
        case Tool::Triangle: {
            const PointF points[] = {{bounds.x + bounds.width / 2, bounds.y},
                                     {bounds.x + bounds.width, bounds.y + bounds.height},
                                     {bounds.x, bounds.y + bounds.height}};
            path = vector_path::polyline_vector_path(points, false, true);
            fill = style.filled;
            break;
        }
        case Tool::Diamond: {
            const PointF points[] = {{bounds.x + bounds.width / 2, bounds.y},
                                     {bounds.x + bounds.width, bounds.y + bounds.height / 2},
                                     {bounds.x + bounds.width / 2, bounds.y + bounds.height},
                                     {bounds.x, bounds.y + bounds.height / 2}};
            path = vector_path::polyline_vector_path(points, false, true);
            fill = style.filled;
            break;
        }
        case Tool::Star:
            path = star_path(bounds);
            fill = style.filled;
            break;
        case Tool::Arrow:
            return arrow_path(object);
        case Tool::Pen:
        case Tool::LocalFill:
        case Tool::PixelEraser: {
            const auto points = object_points(object);
            return style.pencil_smooth ? pencil::smooth_pen_stroke(points) : vector_path::vector_path_from_points(points);
        }
        case Tool::Highlighter:
            return vector_path::vector_path_from_points(object_points(object));
        case Tool::Polyline: {
            const auto points = object_points(object);
            // The filled flag is also passed where the closed shapes above pass true, so that a
            // filled polyline gets a closed outline to match its polygon. Zero or one point takes
            // the plain point route instead.
            path = points.size() <= 1 ? vector_path::vector_path_from_points(points)
                                      : vector_path::polyline_vector_path(points, style.polyline_smooth, style.filled);
            fill = style.filled;
            break;
        }
        default:
            return {};
    }
    if (fill) add_fill(path);
    return path;
}

// Turning the control points along with the end points turns a Bézier curve exactly, so nothing
// has to be flattened or rebuilt. The fill polygons are separate copies of the outline and must be
// turned too, or the fill would stay behind.
VectorPath annotation_rotated_path(const AnnotationObject& object) {
    VectorPath path = annotation_vector_path(object);
    if (object.rotation == 0.0f) return path;
    const auto turn = [&](PointF& p) {
        const auto turned = annotation::annotation_rotate_point(object, {p.x, p.y});
        p = {turned.x, turned.y};
    };
    for (VectorSegment& s : path.segments) {
        turn(s.from);
        turn(s.control1);
        turn(s.control2);
        turn(s.to);
    }
    for (auto& polygon : path.fills)
        for (PointF& p : polygon) turn(p);
    return path;
}

std::vector<LineSegment> annotation_unrotated_outline(const AnnotationObject& object) {
    if (object.points.empty()) return {};
    const geometry::RectF bounds = to_rect(annotation::annotation_bounds(object));
    switch (object.tool) {
        case Tool::Mosaic:
        case Tool::Blur:
            // An object that carries effect regions has no outline of its own here, just as
            // effect_shape_of returns none for it.
            if (object.effect_regions) return {};
            return flattened_rounded_rect(bounds, object.style.effect_radius);
        case Tool::Highlighter:
        case Tool::MosaicBrush:
        case Tool::BlurBrush:
        case Tool::LocalFill: {
            const auto& p = object.points;
            // A single click gets a tiny horizontal segment, since one of zero length would have
            // no direction.
            if (p.size() == 1) return {{p[0].x, p[0].y, p[0].x + 0.01f, p[0].y}};
            std::vector<LineSegment> segments;
            // Writing i + 1 < size avoids the unsigned wrap that size - 1 would suffer on an empty
            // list. These tools use their raw points, so a LocalFill smoothed by
            // annotation_vector_path is still unsmoothed here.
            for (std::size_t i = 0; i + 1 < p.size(); ++i) segments.push_back({p[i].x, p[i].y, p[i + 1].x, p[i + 1].y});
            return segments;
        }
        case Tool::Spotlight:
            return flattened_rounded_rect(bounds, object.style.radius);
        case Tool::Rectangle: case Tool::Ellipse: case Tool::Triangle: case Tool::Diamond: case Tool::Star:
        case Tool::Arrow: case Tool::Pen: case Tool::HighlighterRect: case Tool::Polyline: case Tool::PixelEraser:
            return vector_path::flatten_vector_path(annotation_vector_path(object));
        default:
            return {};
    }
}

// All four corners are turned because any of them can become an extreme. A 40 by 20 region under a
// quarter turn gets bounds of 20 by 40.
geometry::RectF rotated_region_bounds(const AnnotationObject& object, const annotation::RegionRect& r) {
    const annotation::Point corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    PointF turned[4];
    for (int i = 0; i < 4; ++i) turned[i] = to_point(annotation::annotation_rotate_point(object, corners[i]));
    return geometry::quad_bounds(turned);
}

std::optional<EffectShape> effect_shape_of(const AnnotationObject& object) {
    if ((object.tool != Tool::Mosaic && object.tool != Tool::Blur) || object.effect_regions) return std::nullopt;
    const geometry::RectF b = to_rect(annotation::annotation_bounds(object));
    // The sums are tested as well because two finite values can add up to infinity. Past this
    // point the size is positive and all the inputs tested here are finite.
    if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.width) || !std::isfinite(b.height) ||
        !std::isfinite(b.x + b.width) || !std::isfinite(b.y + b.height) || !(b.width > 0) || !(b.height > 0) ||
        !std::isfinite(object.style.effect_radius) || !std::isfinite(object.rotation))
        return std::nullopt;
    const auto rotation = annotation::annotation_rotation(object);
    EffectShape shape;
    shape.bounds = b;
    shape.centre_x = rotation.cx;
    shape.centre_y = rotation.cy;
    shape.cosine = rotation.cos;
    shape.negated_sine = -rotation.sin;
    // The radius is held between 0 and half the shorter side: a 100 by 40 area with radius 30 gets
    // 20, and a negative radius gets 0.
    shape.radius = std::min(std::min(b.width, b.height) * 0.5f, std::max(object.style.effect_radius, 0.0f));
    // fmod keeps the sign of its input, so negative angles need the extra turn: -90 becomes 270,
    // while 450 becomes 90.
    float turn = std::fmod(object.rotation, 360.0f);
    if (turn < 0.0f) turn += 360.0f;
    shape.quarter_turn = turn == 0.0f || turn == 90.0f || turn == 180.0f || turn == 270.0f;
    // 270 gives 3. An angle off the quarter turns also gives 0, so quarter is meaningful only when
    // quarter_turn is set.
    shape.quarter = static_cast<std::uint8_t>(shape.quarter_turn ? static_cast<int>(turn) / 90 : 0);
    return shape;
}

}  // namespace brivanta::annotation_outline
