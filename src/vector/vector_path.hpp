#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/geometry.hpp"

namespace brivanta::vector {

using core::PointF;
using core::RectF;

// The numbers are part of the mesh cache keys; append only.
enum class SegmentKind : std::uint32_t { Line = 0, Cubic = 1 };

// One piece of a path. A line uses `from` and `to`; a cubic also its two control points.
struct VectorSegment {
    SegmentKind kind = SegmentKind::Line;
    PointF from;
    PointF control1;
    PointF control2;
    PointF to;

    static VectorSegment line(PointF from, PointF to) {
        return {SegmentKind::Line, from, from, to, to};
    }
    static VectorSegment cubic(PointF from, PointF c1, PointF c2, PointF to) {
        return {SegmentKind::Cubic, from, c1, c2, to};
    }
    friend bool operator==(const VectorSegment&, const VectorSegment&) = default;
};

// The resolution-independent outline of a stroked or filled annotation in document pixels.
// Consecutive segments form one run only where an end point equals the next from point exactly;
// `fills` are polygons that are filled instead of stroked (arrow heads, the dart body).
struct VectorPath {
    std::vector<VectorSegment> segments;
    std::vector<std::vector<PointF>> fills;
    friend bool operator==(const VectorPath&, const VectorPath&) = default;
};

struct LineSegment {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    friend bool operator==(const LineSegment&, const LineSegment&) = default;
};

// No points: empty; one point: a zero-length line (a dot); else one line per consecutive pair.
VectorPath vector_path_from_points(std::span<const PointF> points);

// Closed only with the flag and more than two points; `smooth` makes every segment a cubic with
// Catmull-Rom handles no longer than a third of their chord.
VectorPath polyline_vector_path(std::span<const PointF> points, bool smooth, bool closed);

VectorPath rounded_rect_vector_path(const RectF& rect, float radius);

// Radii in the order top-left, top-right, bottom-right, bottom-left.
VectorPath rounded_rect_corners_vector_path(const RectF& rect, const float (&radii)[4]);

// `count` cubic segments of an elliptic arc; angles in radians from +x towards +y.
VectorPath arc_vector_path(PointF centre, float rx, float ry, float start_angle, float sweep,
                           std::uint32_t count);

// Appends the pieces of a cubic (within 0.03 px of the curve) to `out`, in curve order.
void flatten_cubic(PointF start, PointF c1, PointF c2, PointF end, std::vector<LineSegment>& out,
                   int depth = 0);

// Lines as they are, cubics subdivided; fill polygons are not part of the output.
std::vector<LineSegment> flatten_vector_path(const VectorPath& path);

// The tight box of the true curves and fill points, or none for an empty path.
std::optional<RectF> vector_path_bounds(const VectorPath& path);

struct NearestPoint {
    PointF point;
    float distance = 0.0f;
    std::size_t segment_index = 0;
};

// Folds over the segments (numbered from `first_index`), keeping the nearer of the caller's
// candidate and each segment's nearest point.
std::optional<NearestPoint> nearest_point_on_vector_path(const VectorPath& path, PointF query,
                                                         std::optional<NearestPoint> best,
                                                         std::size_t first_index);

// The closed edge list of a polygon of three or more points; fewer give none.
std::vector<LineSegment> polygon_edges(std::span<const PointF> points);

float point_segment_distance(PointF p, PointF a, PointF b);

// Even-odd crossing test; horizontal edges never count.
bool point_in_segment_polygon(PointF p, std::span<const LineSegment> edges);

}  // namespace brivanta::vector
