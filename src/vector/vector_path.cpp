/*
 * Builds outlines from lines and cubic curves (polylines, rounded rectangles, elliptic arcs) and
 * answers geometric questions about them. The builders make neighbouring segments meet, and the
 * rounded rectangle forces its joints to be bit-identical. Flattening halves a cubic until its
 * control points lie close to the chord; the nearest-point search works on those pieces, while the
 * bounds are solved from the curve equation itself. The functions share no state, and the polygon
 * helpers at the end work on plain points and edges.
 */
#include "vector/vector_path.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brivanta::vector {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Largest distance in pixels of a control point from the chord. A cubic stays inside the hull of
// its four points, so the curve is then at least as close.
constexpr float kFlatness = 0.03f;
// Bounds one cubic to 2^12 = 4096 pieces and ends the recursion when NaN coordinates never pass
// the flatness test.
constexpr int kMaxFlattenDepth = 12;

PointF add(PointF a, PointF b) { return {a.x + b.x, a.y + b.y}; }
PointF sub(PointF a, PointF b) { return {a.x - b.x, a.y - b.y}; }
PointF scale(PointF a, float s) { return {a.x * s, a.y * s}; }
PointF midpoint(PointF a, PointF b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }
float dot(PointF a, PointF b) { return a.x * b.x + a.y * b.y; }
float length(PointF a) { return std::sqrt(dot(a, a)); }

// Distance from `c` to the chord start–end; a chord of zero length measures to `start`.
float distance_to_chord(PointF c, PointF start, PointF end) {
    const PointF d = sub(end, start);
    const float d2 = dot(d, d);
    float t = d2 > 0.0f ? dot(sub(c, start), d) / d2 : 0.0f;
    // Clamping measures points beyond the chord to its nearer end. A control point at (13, 0) on
    // the chord (0, 0) to (10, 0) counts as 3 away, not 0, so an overshooting curve is still
    // split.
    t = std::clamp(t, 0.0f, 1.0f);
    return length(sub(sub(c, start), scale(d, t)));
}

// Catmull-Rom cubic from p[k] to p[k+1] with each handle shortened to a third of the chord.
VectorSegment smoothed_segment(std::span<const PointF> p, std::size_t k, bool closed) {
    const std::size_t n = p.size();
    // An open path has no neighbour beyond its ends, so the end point stands in for it; a closed
    // one wraps round.
    const PointF prev = k == 0 ? (closed ? p[n - 1] : p[0]) : p[k - 1];
    const PointF next = k + 2 < n ? p[k + 2] : (closed ? p[(k + 2) % n] : p[k + 1]);
    const PointF a = p[k];
    const PointF b = p[(k + 1) % n];
    const PointF h1 = scale(sub(b, prev), 1.0f / 6.0f);
    const PointF h2 = scale(sub(next, a), -1.0f / 6.0f);
    // The cap keeps a short chord beside a long one from overshooting. With prev (0, 0), a (30, 0)
    // and b (33, 0) the handle is 33 / 6 = 5.5 long and the third is 1, so it shrinks to length 1.
    // The 0.001 floor avoids dividing by a zero-length handle.
    const float third = length(sub(b, a)) / 3.0f;
    const float s1 = std::min(1.0f, third / std::max(length(h1), 0.001f));
    const float s2 = std::min(1.0f, third / std::max(length(h2), 0.001f));
    return VectorSegment::cubic(a, add(a, scale(h1, s1)), add(b, scale(h2, s2)), b);
}

void append_arc(std::vector<VectorSegment>& out, PointF centre, float rx, float ry,
                float start_angle, float sweep, std::uint32_t count) {
    if (count == 0) return;
    const float step = sweep / static_cast<float>(count);
    // Handle length for a unit circle, 4/3 * tan(step / 4): about 0.265 for a 45 degree step. It
    // takes the sign of the sweep, so a negative sweep turns the handles round as well.
    const float k = std::tan(step / 4.0f) * 1.3333334f;
    for (std::uint32_t i = 0; i < count; ++i) {
        const float a0 = start_angle + static_cast<float>(i) * step;
        const float a1 = a0 + step;
        const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        const PointF from{centre.x + rx * c0, centre.y + ry * s0};
        const PointF control1{from.x + k * (-rx * s0), from.y + k * (ry * c0)};
        const PointF control2{centre.x + rx * c1 + k * rx * s1, centre.y + ry * s1 - k * ry * c1};
        const PointF end{centre.x + rx * c1, centre.y + ry * s1};
        out.push_back(VectorSegment::cubic(from, control1, control2, end));
    }
}

// The clockwise walk round a rectangle with per-corner radii (already clamped): an edge line,
// then the corner's quarter arc (none for radius 0). Each arc starts exactly where its edge
// ended and the contour closes exactly on its first point, so the mesher sees one closed run.
VectorPath rounded_walk(const RectF& rect, const float (&r)[4]) {
    const float left = rect.x, top = rect.y;
    const float right = rect.x + rect.width, bottom = rect.y + rect.height;
    struct Corner {
        PointF edge_end;   // where the edge line before the corner ends
        PointF centre;
        float start_angle;
        float radius;
        PointF arc_end;    // where the next edge starts
    };
    const Corner corners[4] = {
        {{right - r[1], top}, {right - r[1], top + r[1]}, -kPi / 2.0f, r[1], {right, top + r[1]}},
        {{right, bottom - r[2]}, {right - r[2], bottom - r[2]}, 0.0f, r[2], {right - r[2], bottom}},
        {{left + r[3], bottom}, {left + r[3], bottom - r[3]}, kPi / 2.0f, r[3], {left, bottom - r[3]}},
        {{left, top + r[0]}, {left + r[0], top + r[0]}, kPi, r[0], {left + r[0], top}},
    };
    VectorPath path;
    path.segments.reserve(12);
    PointF current{left + r[0], top};
    for (const Corner& c : corners) {
        path.segments.push_back(VectorSegment::line(current, c.edge_end));
        current = c.edge_end;
        if (c.radius > 0.0f) {
            const std::size_t first = path.segments.size();
            // Both 45 degree pieces compute their shared joint from the same angle, so it matches
            // exactly and only the outer ends need setting below.
            append_arc(path.segments, c.centre, c.radius, c.radius, c.start_angle, kPi / 2.0f, 2);
            // Cosine and sine of a rounded multiple of pi are not exactly 0 or 1, so the computed
            // ends can miss the edges by a rounding error, which would break the run.
            path.segments[first].from = c.edge_end;
            path.segments.back().to = c.arc_end;
            current = c.arc_end;
        }
    }
    path.segments.back().to = path.segments.front().from;
    return path;
}

float clamp_radius(float radius, const RectF& rect) {
    return std::min({std::max(radius, 0.0f), rect.width / 2.0f, rect.height / 2.0f});
}

}  // namespace

VectorPath vector_path_from_points(std::span<const PointF> points) {
    VectorPath path;
    if (points.empty()) return path;
    if (points.size() == 1) {
        path.segments.push_back(VectorSegment::line(points[0], points[0]));
        return path;
    }
    path.segments.reserve(points.size() - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        path.segments.push_back(VectorSegment::line(points[i], points[i + 1]));
    return path;
}

VectorPath polyline_vector_path(std::span<const PointF> points, bool smooth, bool closed) {
    if (points.size() <= 1) return vector_path_from_points(points);
    // Closing two points would only draw the same line back again.
    const bool is_closed = closed && points.size() > 2;
    const std::size_t count = is_closed ? points.size() : points.size() - 1;
    VectorPath path;
    path.segments.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (smooth) {
            path.segments.push_back(smoothed_segment(points, k, is_closed));
        } else {
            path.segments.push_back(
                VectorSegment::line(points[k], points[(k + 1) % points.size()]));
        }
    }
    return path;
}

VectorPath rounded_rect_vector_path(const RectF& rect, float radius) {
    // Half the shorter side is the limit, so opposite arcs cannot overlap: a 100 by 20 rectangle
    // with radius 15 gets 10.
    const float r = std::min({rect.width / 2.0f, std::max(radius, 0.0f), rect.height / 2.0f});
    // Negated so that a NaN radius also takes the square-cornered path.
    if (!(r > 0.0f)) {
        const PointF corners[4] = {{rect.x, rect.y},
                                   {rect.x + rect.width, rect.y},
                                   {rect.x + rect.width, rect.y + rect.height},
                                   {rect.x, rect.y + rect.height}};
        return polyline_vector_path(corners, false, true);
    }
    const float radii[4] = {r, r, r, r};
    return rounded_walk(rect, radii);
}

VectorPath rounded_rect_corners_vector_path(const RectF& rect, const float (&radii)[4]) {
    float r[4];
    for (int i = 0; i < 4; ++i) r[i] = clamp_radius(radii[i], rect);
    // Compared after clamping, so unequal requests can still end up uniform: in a 40 by 20
    // rectangle, radii 10, 12, 30 and 50 all become 10. Four zeros thus give four plain lines.
    if (r[0] == r[1] && r[1] == r[2] && r[2] == r[3]) return rounded_rect_vector_path(rect, r[0]);
    return rounded_walk(rect, r);
}

VectorPath arc_vector_path(PointF centre, float rx, float ry, float start_angle, float sweep,
                           std::uint32_t count) {
    VectorPath path;
    path.segments.reserve(count);
    append_arc(path.segments, centre, rx, ry, start_angle, sweep, count);
    return path;
}

void flatten_cubic(PointF start, PointF c1, PointF c2, PointF end, std::vector<LineSegment>& out,
                   int depth) {
    if (depth < kMaxFlattenDepth) {
        const float d1 = distance_to_chord(c1, start, end);
        const float d2 = distance_to_chord(c2, start, end);
        // std::max keeps its first argument when the second is NaN, so testing d1 alone is enough
        // to ignore a single NaN distance. If both are NaN, the negated comparison below keeps
        // splitting down to the depth limit.
        const float worst = std::isnan(d1) ? d2 : std::max(d1, d2);
        if (!(worst <= kFlatness)) {
            const PointF ab = midpoint(start, c1), bc = midpoint(c1, c2), cd = midpoint(c2, end);
            const PointF abc = midpoint(ab, bc), bcd = midpoint(bc, cd);
            // De Casteljau split at t = 0.5: (0, 0), (0, 1), (3, 1), (3, 0) gives m = (1.5, 0.75).
            // Both halves use this same point, so the pieces join without a gap, and recursing
            // into the first half before the second keeps curve order.
            const PointF m = midpoint(abc, bcd);
            flatten_cubic(start, ab, abc, m, out, depth + 1);
            flatten_cubic(m, bcd, cd, end, out, depth + 1);
            return;
        }
    }
    out.push_back({start.x, start.y, end.x, end.y});
}

std::vector<LineSegment> flatten_vector_path(const VectorPath& path) {
    std::vector<LineSegment> out;
    out.reserve(path.segments.size() * 2);
    for (const VectorSegment& s : path.segments) {
        if (s.kind == SegmentKind::Line) {
            out.push_back({s.from.x, s.from.y, s.to.x, s.to.y});
        } else {
            flatten_cubic(s.from, s.control1, s.control2, s.to, out);
        }
    }
    return out;
}

namespace {

PointF cubic_point(const VectorSegment& s, float t) {
    const float u = 1.0f - t;
    const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
    return {a * s.from.x + b * s.control1.x + c * s.control2.x + d * s.to.x,
            a * s.from.y + b * s.control1.y + c * s.control2.y + d * s.to.y};
}

// Extends the box by the curve's extrema along one axis (roots of the derivative in (0, 1)).
void extend_by_extrema(core::BoundsAccumulator& box, const VectorSegment& s, float p0, float p1, float p2,
                       float p3) {
    // Coefficients of a third of the derivative, a*t^2 + b*t + c. For the values 0, 1, 1, 0 they
    // are 0, -2 and 1, so the linear branch finds t = 0.5, where the curve reaches 0.75.
    const float a = -p0 + 3.0f * p1 - 3.0f * p2 + p3;
    const float b = 2.0f * (p0 - 2.0f * p1 + p2);
    const float c = p1 - p0;
    float roots[2];
    int count = 0;
    if (std::abs(a) < 0.000001f) {
        if (std::abs(b) > 0.000001f) roots[count++] = -c / b;
    } else {
        const float disc = b * b - 4.0f * a * c;
        if (disc >= 0.0f) {
            // Giving the root the sign of b adds two like-signed numbers and avoids cancellation;
            // the second root follows from the product of the roots, c / a.
            const float q = -(b + std::copysign(std::sqrt(disc), b)) / 2.0f;
            roots[count++] = q / a;
            // A vanishing q means b and the discriminant are about zero too, so the double root is
            // used instead of dividing by q.
            roots[count++] = std::abs(q) <= 1e-12f ? -b / (2.0f * a) : c / q;
        }
    }
    for (int i = 0; i < count; ++i)
        if (roots[i] > 0.0f && roots[i] < 1.0f) box.extend(cubic_point(s, roots[i]));
}

}  // namespace

std::optional<RectF> vector_path_bounds(const VectorPath& path) {
    core::BoundsAccumulator box;
    for (const VectorSegment& s : path.segments) {
        box.extend(s.from);
        box.extend(s.to);
        // Control points are not added, since the curve usually stops short of them; only its
        // turning points on each axis can widen the box beyond the end points.
        if (s.kind == SegmentKind::Cubic) {
            extend_by_extrema(box, s, s.from.x, s.control1.x, s.control2.x, s.to.x);
            extend_by_extrema(box, s, s.from.y, s.control1.y, s.control2.y, s.to.y);
        }
    }
    for (const auto& polygon : path.fills)
        for (const PointF& p : polygon) box.extend(p);
    if (std::isnan(box.min_x) || std::isnan(box.min_y)) return std::nullopt;
    return box.rect();
}

std::optional<NearestPoint> nearest_point_on_vector_path(const VectorPath& path, PointF query,
                                                         std::optional<NearestPoint> best,
                                                         std::size_t first_index) {
    std::vector<LineSegment> pieces;
    for (std::size_t i = 0; i < path.segments.size(); ++i) {
        pieces.clear();
        const VectorSegment& s = path.segments[i];
        if (s.kind == SegmentKind::Line) {
            pieces.push_back({s.from.x, s.from.y, s.to.x, s.to.y});
        } else {
            flatten_cubic(s.from, s.control1, s.control2, s.to, pieces);
        }
        for (const LineSegment& piece : pieces) {
            const PointF a{piece.x0, piece.y0};
            const PointF d{piece.x1 - piece.x0, piece.y1 - piece.y0};
            // The floor under the squared length keeps a dot from dividing by zero; t is then 0
            // and the distance is measured to the dot.
            const float t =
                std::clamp(dot(sub(query, a), d) / std::max(dot(d, d), 0.0001f), 0.0f, 1.0f);
            const PointF on = add(a, scale(d, t));
            const float distance = length(sub(query, on));
            // The strict comparison lets the earlier candidate win ties, including the caller's.
            // The index counts segments, not flattened pieces, so several paths can be searched in
            // turn by passing the result on and raising `first_index` by the segments already
            // seen.
            if (!best || distance < best->distance) best = NearestPoint{on, distance, first_index + i};
        }
    }
    return best;
}

std::vector<LineSegment> polygon_edges(std::span<const PointF> points) {
    std::vector<LineSegment> edges;
    if (points.size() < 3) return edges;
    edges.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The modulo joins the last point back to the first.
        const PointF a = points[i], b = points[(i + 1) % points.size()];
        edges.push_back({a.x, a.y, b.x, b.y});
    }
    return edges;
}

float point_segment_distance(PointF p, PointF a, PointF b) {
    const PointF d = sub(b, a);
    const float d2 = dot(d, d);
    // A zero-length segment takes t = 0 and measures to `a`.
    const float t = std::clamp(d2 > 0.0f ? dot(sub(p, a), d) / d2 : 0.0f, 0.0f, 1.0f);
    return length(sub(sub(p, a), scale(d, t)));
}

bool point_in_segment_polygon(PointF p, std::span<const LineSegment> edges) {
    bool inside = false;
    for (const LineSegment& e : edges) {
        // Each edge includes its upper y end and excludes the lower one (smaller y included,
        // larger excluded), so a ray through a vertex between edges spanning 0 to 5 and 5 to 10 at
        // y = 5 counts only the second. An edge that passes the test has different y values, so
        // the division below is defined.
        if ((p.y < e.y1) != (p.y < e.y0)) {
            const float x = (p.y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0) + e.x0;
            // Counts only crossings to the right of the point: in a square from 0 to 10, the point
            // (5, 5) crosses the edge at x = 10 but not the one at x = 0, and one toggle means
            // inside.
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

}  // namespace brivanta::vector
