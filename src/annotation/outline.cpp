/*
 * Builds the outline of an annotation object from its tool, points and style, and derives handle
 * points, effect shapes and hit tests from it. annotation_vector_path makes the unturned path,
 * which is either turned for measuring or flattened into lines for distance and inside tests. Hit
 * tests turn the probed point back instead of turning the object, except that a composite effect
 * passes its rotation on in the effect shape. Box shapes take their size from annotation_bounds,
 * while arrows and polylines are measured there by the path built here, so a tool must depend in
 * one direction only.
 */
#include "annotation/outline.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "annotation/object_geometry.hpp"
#include "vector/arrow_geometry.hpp"
#include "vector/pencil.hpp"
#include "annotation/effect_shape.hpp"

namespace brivanta::annotation {

namespace {

using vector::VectorSegment;

float distance_to_segment(Point p, const LineSegment& s) {
    return vector::point_segment_distance(p, {s.x0, s.y0}, {s.x1, s.y1});
}

bool within_distance(Point p, const std::vector<LineSegment>& segments, float reach) {
    for (const LineSegment& s : segments) {
        // A distance equal to the reach counts as near, and an empty list gives false.
        if (distance_to_segment(p, s) <= reach) return true;
    }
    return false;
}

// "With fill": the flattened outline's line starts become one fill polygon.
void add_fill_polygon(VectorPath& path) {
    std::vector<Point> polygon;
    // Line starts are enough for one closed loop, where each end is the next start. An open
    // outline would lose its last point, and a filled polyline is accordingly built closed.
    for (const LineSegment& s : vector::flatten_vector_path(path)) polygon.push_back({s.x0, s.y0});
    path.fills.push_back(std::move(polygon));
}

VectorPath rounded_rect(const Rect& bounds, float radius) { return vector::rounded_rect_vector_path(bounds, radius); }

// Eight 45-degree cubic arcs from angle 0 with growing angle; the last ends exactly where the first starts.
VectorPath ellipse_path(const Rect& b) {
    VectorPath path = vector::arc_vector_path({b.x + b.width / 2, b.y + b.height / 2}, b.width / 2, b.height / 2,
                                                   0.0F, 2.0F * std::numbers::pi_v<float>, 8);
    // The sine of a rounded full turn is not exactly zero, so the computed end would miss the
    // start by a hair.
    if (!path.segments.empty()) path.segments.back().to = path.segments.front().from;
    return path;
}

VectorPath closed_polygon(const std::vector<Point>& points) {
    return vector::polyline_vector_path(points, false, true);
}

VectorPath star_path(const Rect& b) {
    std::vector<Point> points;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, beginning at -90, which points up; even ones lie on the
        // outer radius and odd ones on the inner.
        const float angle = static_cast<float>(36 * i - 90) * kDegreesToRadians;
        const float radius = i % 2 == 0 ? 1.0F : 0.381966F;
        // The unit star spans -0.9510565 to 0.9510565 in x and -1 to 0.809017 in y. The offsets
        // and divisors map that to 0 to 1, so the star fills its box: the top corner (0, -1)
        // becomes (0.5, 0), the middle of the upper edge.
        points.push_back({(std::cos(angle) * radius + 0.9510565F) / 1.902113F * b.width + b.x,
                          (std::sin(angle) * radius + 1.0F) / 1.809017F * b.height + b.y});
    }
    return closed_polygon(points);
}

vector::ArrowStyle arrow_style_of(const AnnotationStyle& style) {
    // The cast keeps the bare number, so the two head enumerations must give equal values to equal
    // kinds.
    return {style.width, static_cast<vector::ArrowHeadKind>(style.arrow_head), style.arrow_start,
            style.arrow_end};
}

VectorPath stroke_path(const AnnotationObject& object, bool smooth) {
    if (smooth) return vector::smooth_pen_stroke(object.points);
    return vector::vector_path_from_points(object.points);
}

Point turn(const RotationRecord& r, Point p) { return rotate_point(r, p); }

VectorPath rotate_path(VectorPath path, const RotationRecord& r) {
    // Turning the end and control points of a cubic turns the curve itself, so nothing has to be
    // flattened first. The fills are separate point lists and must turn along with the segments.
    for (VectorSegment& s : path.segments) {
        s.from = turn(r, s.from);
        s.control1 = turn(r, s.control1);
        s.control2 = turn(r, s.control2);
        s.to = turn(r, s.to);
    }
    for (auto& fill : path.fills) {
        for (Point& p : fill) p = turn(r, p);
    }
    return path;
}

std::vector<LineSegment> raw_point_segments(const std::vector<Point>& points) {
    std::vector<LineSegment> segments;
    if (points.size() == 1) {
        segments.push_back({points[0].x, points[0].y, points[0].x + 0.01F, points[0].y});
        return segments;
    }
    for (std::size_t i = 1; i < points.size(); ++i) {
        segments.push_back({points[i - 1].x, points[i - 1].y, points[i].x, points[i].y});
    }
    return segments;
}

bool inside_or_near(Point p, const std::vector<LineSegment>& segments, float reach) {
    // Points inside count at any depth; the reach only adds a band around the edge.
    return vector::point_in_segment_polygon(p, segments) || within_distance(p, segments, reach);
}

// The arrow's path decides its bounds, its filled heads and its stroke; it is built once here.
bool arrow_hit_test(const AnnotationObject& object, Point point, float t) {
    const VectorPath path = annotation_vector_path(object);
    const auto box = path.segments.empty() ? std::nullopt : vector::vector_path_bounds(path);
    // Follows the same order as annotation_bounds, path first and points second. Otherwise the
    // centre used here would differ from the one the arrow is drawn around, and a turned arrow
    // would be hit beside its picture.
    const Rect b = box ? *box : points_box(object.points);
    const Point p = object.rotation == 0.0F ? point : unrotate_point(rotation_about(rect_centre(b), object.rotation), point);
    const float m = object.style.width * 0.5F + t;
    // Written as a negated inside test, so a NaN coordinate is rejected as well.
    if (!(b.x - m <= p.x && p.x <= b.x + b.width + m && b.y - m <= p.y && p.y <= b.y + b.height + m)) return false;
    for (const auto& fill : path.fills) {
        // Two points or fewer enclose no area.
        if (fill.size() <= 2) continue;
        // Filled parts are widened by the tolerance alone, while the lines below also get half the
        // stroke width.
        if (inside_or_near(p, vector::polygon_edges(fill), t)) return true;
    }
    return within_distance(p, vector::flatten_vector_path(path), m);
}

}  // namespace

std::vector<Point> annotation_path_points(const AnnotationObject& object) {
    std::vector<Point> points;
    const auto& p = object.points;
    const bool two_point_stroke = p.size() == 2 && (object.tool == Tool::Pen ||
                                                    (object.tool == Tool::Highlighter &&
                                                     object.style.highlighter_shape == HighlighterShape::Line));
    if (object.tool == Tool::Polyline || two_point_stroke) {
        points = p;
    } else if (object.tool == Tool::Arrow) {
        // The two ends and the bend are the handles; an arrow with fewer than two points has none.
        if (p.size() >= 2) points = {p[0], p[1], annotation_arrow_bend(object)};
    } else {
        const Rect b = annotation_bounds(object);
        // Runs row by row from left to right and leaves out the middle: indexes 0 to 2 on top, 3
        // and 4 at the sides, 5 to 7 below.
        points = {{b.x, b.y},
                  {b.x + b.width / 2, b.y},
                  {b.x + b.width, b.y},
                  {b.x, b.y + b.height / 2},
                  {b.x + b.width, b.y + b.height / 2},
                  {b.x, b.y + b.height},
                  {b.x + b.width / 2, b.y + b.height},
                  {b.x + b.width, b.y + b.height}};
    }
    // Turned even at rotation 0, as the handles are always drawn from this arithmetic.
    const RotationRecord r = annotation_rotation(object);
    for (Point& point : points) point = rotate_point(r, point);
    return points;
}

// The path is in unturned coordinates. Tools without a case, such as Text and Serial, give an
// empty path, and callers must be ready for that.
VectorPath annotation_vector_path(const AnnotationObject& object) {
    const AnnotationStyle& s = object.style;
    VectorPath path;
    bool fill = false;
    switch (object.tool) {
    case Tool::Rectangle: {
        const Rect b = annotation_bounds(object);
        // Separate corner radii take the place of the common radius when they are set.
        if (s.rectangle_radii) {
            const float radii[4] = {(*s.rectangle_radii)[0], (*s.rectangle_radii)[1], (*s.rectangle_radii)[2],
                                    (*s.rectangle_radii)[3]};
            path = vector::rounded_rect_corners_vector_path(b, radii);
        } else {
            path = rounded_rect(b, s.radius);
        }
        fill = s.filled;
        break;
    }
    case Tool::HighlighterRect:
        path = rounded_rect(annotation_bounds(object), s.radius);
        fill = true;
        break;
    case Tool::Ellipse:
        path = ellipse_path(annotation_bounds(object));
        fill = s.filled;
        break;
    case Tool::Triangle:
    case Tool::Diamond: {
        const Rect b = annotation_bounds(object);
        path = object.tool == Tool::Triangle
                   ? closed_polygon({{b.x + b.width / 2, b.y}, {b.x + b.width, b.y + b.height}, {b.x, b.y + b.height}})
                   : closed_polygon({{b.x + b.width / 2, b.y},
                                     {b.x + b.width, b.y + b.height / 2},
                                     {b.x + b.width / 2, b.y + b.height},
                                     {b.x, b.y + b.height / 2}});
        fill = s.filled;
        break;
    }
    case Tool::Star:
        path = star_path(annotation_bounds(object));
        fill = s.filled;
        break;
    case Tool::Arrow:
        // With fewer than two points the path stays empty, and annotation_bounds then falls back
        // to the points.
        if (object.points.size() >= 2) {
            path = vector::build_arrow_geometry(object.points[0], object.points[1],
                                                        annotation_arrow_bend(object), arrow_style_of(s));
        }
        break;
    case Tool::Pen:
    case Tool::LocalFill:
    case Tool::PixelEraser: path = stroke_path(object, s.pencil_smooth); break;
    // Ignores the smoothing setting that the three tools above follow.
    case Tool::Highlighter: path = stroke_path(object, false); break;
    case Tool::Polyline:
        // One point makes no polyline, so it is drawn as a dot and gets no fill.
        if (object.points.size() == 1) {
            path = stroke_path(object, false);
        } else {
            path = vector::polyline_vector_path(object.points, s.polyline_smooth, s.filled);
            fill = s.filled;
        }
        break;
    default: break;
    }
    // Comes last, since the polygon is read from the finished segments. An arrow does not set the
    // flag, as its builder supplies the fills of the heads.
    if (fill) add_fill_polygon(path);
    return path;
}

VectorPath annotation_rotated_path(const AnnotationObject& object) {
    VectorPath path = annotation_vector_path(object);
    if (object.rotation == 0.0F) return path;
    return rotate_path(std::move(path), annotation_rotation(object));
}

// The lines are unturned, so a point must go through annotation_unrotate_point before it is
// compared with them.
std::vector<LineSegment> annotation_outline_segments(const AnnotationObject& object) {
    if (object.points.empty()) return {};
    switch (object.tool) {
    case Tool::Mosaic:
    case Tool::Blur:
        // Effects with regions are described by annotation_effect_quads and have no outline of
        // their own here.
        if (object.effect_regions) return {};
        return vector::flatten_vector_path(rounded_rect(annotation_bounds(object), object.style.effect_radius));
    case Tool::Highlighter:
    case Tool::MosaicBrush:
    case Tool::BlurBrush:
    // These strokes are tested along their raw points, without building a path or smoothing it.
    case Tool::LocalFill: return raw_point_segments(object.points);
    case Tool::Spotlight:
        // A Spotlight has no case in annotation_vector_path, so its rounded box is built here.
        return vector::flatten_vector_path(rounded_rect(annotation_bounds(object), object.style.radius));
    case Tool::Rectangle:
    case Tool::Ellipse:
    case Tool::Triangle:
    case Tool::Diamond:
    case Tool::Star:
    case Tool::Arrow:
    case Tool::Pen:
    case Tool::HighlighterRect:
    case Tool::Polyline:
    case Tool::PixelEraser: return vector::flatten_vector_path(annotation_vector_path(object));
    default: return {};
    }
}

std::optional<EffectShape> annotation_effect_shape(const AnnotationObject& object) {
    if (!is_composite_effect_tool(object.tool) || object.effect_regions) return std::nullopt;
    const Rect b = annotation_bounds(object);
    // The far edges are tested too, because the sum of two finite floats can overflow to infinity.
    const bool finite = std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) && std::isfinite(b.height) &&
                        std::isfinite(b.x + b.width) && std::isfinite(b.y + b.height);
    if (!finite || !(b.width > 0.0F) || !(b.height > 0.0F) || !std::isfinite(object.style.effect_radius) ||
        !std::isfinite(object.rotation)) {
        return std::nullopt;
    }
    EffectShape shape;
    shape.bounds = b;
    // Keeps the radius between 0 and half the shorter side: a 100 by 40 box with radius 30 gets
    // 20.
    shape.radius = std::min(std::min(b.width, b.height) * 0.5F, std::max(object.style.effect_radius, 0.0F));
    const RotationRecord r = annotation_rotation(object);
    shape.centre_x = r.cx;
    shape.centre_y = r.cy;
    shape.cosine = r.cos;
    // The cosine with a negated sine describes the opposite turn, the one that leads from the
    // screen back to the upright box.
    shape.negated_sine = -r.sin;
    // fmod keeps the sign, so -90 is lifted to 270 and gives quarter 3. The comparison is exact:
    // 90.0001 is no quarter turn, and its quarter stays 0.
    float turned = std::fmod(object.rotation, 360.0F);
    if (turned < 0.0F) turned += 360.0F;
    shape.quarter_turn = turned == 0.0F || turned == 90.0F || turned == 180.0F || turned == 270.0F;
    shape.quarter = shape.quarter_turn ? static_cast<std::uint8_t>(turned / 90.0F) : 0;
    return shape;
}

std::vector<std::array<Point, 4>> annotation_effect_quads(const AnnotationObject& object) {
    std::vector<std::array<Point, 4>> quads;
    if (!object.effect_regions || !object.effect_regions->regions) return quads;
    // One record about the centre of all regions together, so they turn as a block and keep their
    // places relative to each other.
    const RotationRecord r = annotation_rotation(object);
    for (const RegionRect& g : *object.effect_regions->regions) {
        // Corners run from the top left clockwise on screen.
        std::array<Point, 4> q{{{g.x, g.y}, {g.x + g.width, g.y}, {g.x + g.width, g.y + g.height}, {g.x, g.y + g.height}}};
        if (object.rotation != 0.0F) {
            for (Point& p : q) p = rotate_point(r, p);
        }
        quads.push_back(q);
    }
    return quads;
}

float polyline_distance(const std::vector<Point>& points, Point point) {
    // Stays infinite for fewer than two points, so no finite reach can match.
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 1; i < points.size(); ++i) {
        const float d = vector::point_segment_distance(point, points[i - 1], points[i]);
        if (d < best) best = d;  // a NaN never replaces a number
    }
    return best;
}

bool annotation_hit_test(const AnnotationObject& object, Point point, float tolerance, bool interior_counts) {
    const float t = tolerance;
    // Must come before the composite tools, because annotation_effect_shape gives nothing for an
    // object with regions and such an effect could not be hit.
    if (object.effect_regions) {
        const Point p = annotation_unrotate_point(object, point);
        if (!object.effect_regions->regions) return false;
        for (const RegionRect& g : *object.effect_regions->regions) {
            if (g.x - t <= p.x && p.x <= g.x + g.width + t && g.y - t <= p.y && p.y <= g.y + g.height + t) return true;
        }
        return false;
    }
    if (is_composite_effect_tool(object.tool)) {
        const auto shape = annotation_effect_shape(object);
        // The point is passed as it is, since the shape carries the rotation itself. An effect
        // without a valid shape is not hit.
        return shape && effect_shape_contains(*shape, point.x, point.y, t);
    }
    if (object.tool == Tool::Watermark || object.tool == Tool::LocalFill) return false;
    if (object.tool == Tool::Arrow) return arrow_hit_test(object, point, t);

    const Point p = annotation_unrotate_point(object, point);
    const AnnotationStyle& s = object.style;
    // Filled rectangles and highlighter boxes get no stroke band, so just the tolerance extends
    // beyond their edge.
    const float half = (object.tool == Tool::Rectangle && s.filled) || object.tool == Tool::HighlighterRect
                           ? 0.0F
                           : s.width * 0.5F;
    const float m = half + t;
    const Rect b = annotation_bounds(object);
    // The quick reject keeps the common miss free of any path building.
    if (!(b.x - m <= p.x && p.x <= b.x + b.width + m && b.y - m <= p.y && p.y <= b.y + b.height + m)) return false;
    // Called by the branches that need it, so a point settled by a cheaper test builds no outline.
    const auto stroke_test = [&] { return within_distance(p, annotation_outline_segments(object), s.width * 0.5F + t); };

    switch (object.tool) {
    case Tool::Rectangle:
    case Tool::Triangle:
    case Tool::Diamond:
    case Tool::Star:
        if (interior_counts || s.filled) return inside_or_near(p, annotation_outline_segments(object), half + t);
        return stroke_test();
    case Tool::HighlighterRect:
    case Tool::Spotlight: return inside_or_near(p, annotation_outline_segments(object), half + t);
    case Tool::Ellipse: {
        // Both half axes are divisors below, so a flat ellipse goes straight to the stroke test.
        if ((interior_counts || s.filled) && b.width / 2 > 0.0F && b.height / 2 > 0.0F) {
            const float nx = (p.x - b.x - b.width / 2) / (b.width / 2);
            const float ny = (p.y - b.y - b.height / 2) / (b.height / 2);
            // Distances are measured in half axes, with the edge at 1: in a 40 by 20 box at the
            // origin, (30, 10) gives 0.5 and 0 and lies inside. A point further out can still hit
            // the stroke.
            if (nx * nx + ny * ny <= 1.0F) return true;
        }
        return stroke_test();
    }
    case Tool::Pen:
        if (s.pencil_smooth && object.points.size() >= 2) {
            // The raw polyline decides far from the stroke edge; only the 2 px band builds the
            // smoothed outline.
            const float d = polyline_distance(object.points, p);
            // With width 10 and tolerance 3 the reach is 8: beyond 10 it misses, below 6 it hits,
            // and between them the smoothed line decides. This holds as long as smoothing moves
            // the line by no more than 2.
            const float e = t + s.width * 0.5F;
            if (d > e + 2.0F) return false;
            if (d < e - 2.0F) return true;
        }
        return stroke_test();
    // Repeats the box test with the tolerance alone, because the quick reject also let half the
    // stroke width through.
    case Tool::Text: return b.x - t <= p.x && p.x <= b.x + b.width + t && b.y - t <= p.y && p.y <= b.y + b.height + t;
    case Tool::Serial: {
        if (object.points.empty()) return false;
        const Point c = object.points[0];
        // The disc matches the box from annotation_bounds, whose corners pass the quick reject but
        // lie outside the circle.
        return std::hypot(p.x - c.x, p.y - c.y) <= 0.8F * s.font_size + t;
    }
    case Tool::Polyline:
        // An area needs three points; a point outside it can still hit the line.
        if (s.filled && object.points.size() >= 3 &&
            vector::point_in_segment_polygon(p, annotation_outline_segments(object))) {
            return true;
        }
        return stroke_test();
    default: return stroke_test();
    }
}

bool annotation_text_probe(int x, int y, const AnnotationObject& object) {
    if (object.tool != Tool::Text && object.tool != Tool::Watermark) return false;
    // With tolerance 0 the point must lie in the box or on its edge.
    return annotation_hit_test(object, {static_cast<float>(x), static_cast<float>(y)}, 0.0F, true);
}

}  // namespace brivanta::annotation
