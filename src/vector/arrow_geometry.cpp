/*
 * Turns two end points, a bend point and a style into the stroked segments and filled polygons of
 * an arrow. The points define a quadratic curve, whose measured length and end-to-end span limit
 * the head size. Each head base is then searched for outwards from its tip, and it supplies both
 * the direction of the head and the parameter where the shaft is cut. Open and triangle heads are
 * added beside a shaft segment, while a dart becomes one filled outline that widens towards its
 * head.
 */
#include "vector/arrow_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace brivanta::vector {

namespace {

constexpr int kSamples = 64;
constexpr int kBisectionSteps = 18;
// cos 19° and sin 19°: open-head wings stand at 19° to the axis.
constexpr float kCos19 = 0.94551855f;
constexpr float kSin19 = 0.32556814f;

PointF add(PointF a, PointF b) { return {a.x + b.x, a.y + b.y}; }
PointF sub(PointF a, PointF b) { return {a.x - b.x, a.y - b.y}; }
PointF scale(PointF a, float s) { return {a.x * s, a.y * s}; }
float length(PointF a) { return std::hypot(a.x, a.y); }
float distance(PointF a, PointF b) { return length(sub(a, b)); }
PointF normal_of(PointF d) { return {-d.y, d.x}; }
bool is_finite(PointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

PointF curve_point(const Quadratic& c, float t) {
    const float u = 1.0f - t;
    return {u * u * c.p0.x + 2.0f * u * t * c.q.x + t * t * c.p2.x,
            u * u * c.p0.y + 2.0f * u * t * c.q.y + t * t * c.p2.y};
}

PointF curve_derivative(const Quadratic& c, float t) {
    return scale(add(scale(sub(c.q, c.p0), 1.0f - t), scale(sub(c.p2, c.q), t)), 2.0f);
}

// Sums 64 chords between evenly spaced parameters, so a bent curve measures slightly short of its
// true length.
float curve_length(const Quadratic& c) {
    float total = 0.0f;
    PointF previous = c.p0;
    for (int i = 1; i <= kSamples; ++i) {
        const PointF p = curve_point(c, static_cast<float>(i) / kSamples);
        total += distance(previous, p);
        previous = p;
    }
    return total;
}

// Vectors shorter than 0.000001 take the fallback, which keeps the division away from zero. The
// fallback is returned unscaled, so it must already have unit length.
PointF unit_or(PointF v, PointF fallback) {
    const float l = length(v);
    return l < 0.000001f ? fallback : scale(v, 1.0f / l);
}

// The left and right corners of a head whose tip is `tip`, `g` long along `direction` and `u`
// wide on each side.
std::pair<PointF, PointF> head_corners(PointF tip, PointF direction, float g, float u) {
    const PointF n = normal_of(direction);
    const PointF centre = sub(tip, scale(direction, g));
    return {add(centre, scale(n, u)), sub(centre, scale(n, u))};
}

VectorPath build_dart(const Quadratic& curve, float length_l, float width) {
    const float h = std::max(width, 0.5f);
    const float big_h = std::max(1.04f * width, 0.5f);
    // The barbs reach 5 * big_h * s behind the tip, and this factor holds that to 92% of the
    // curve. At width 4 big_h is 4.16, so a curve of length 10 gives s = 9.2 / 20.8 = 0.44 and
    // barbs 9.2 back.
    const float s = std::min(1.0f, 0.92f * length_l / (5.0f * big_h));
    const float head_length = 4.0f * big_h * s;
    const float barb = 3.0f * big_h * s;
    const float inset = std::min(std::max(0.35f * barb, 0.55f * h),
                                 std::max(0.0f, head_length - 0.55f * h *
                                                                  std::hypot(head_length, barb) /
                                                                  std::max(barb, 0.001f)));
    const float wanted = std::max(0.12f * head_length, std::max(head_length, 1.25f * h) - inset);
    // At width 4 on a long curve head_length is 16.64 and inset 4.37, so the body ends 12.27 from
    // the tip while the barbs sit 20.8 behind it. That difference gives the head its swept-back
    // notch.
    const float d = std::min(wanted, 0.9f * distance(curve.p0, curve.p2));
    const ArrowHeadBase base = arrow_head_base(curve, true, d);

    VectorPath body;
    body.segments.push_back(quadratic_subcurve_segment(curve, 0.0f, base.parameter));
    const auto pieces = flatten_vector_path(body);
    float total = 0.0f;
    for (const auto& piece : pieces) total += std::hypot(piece.x1 - piece.x0, piece.y1 - piece.y0);

    // Both sides begin at the start point, where the body has no width, so the joined outline
    // starts and ends on the same point.
    std::vector<PointF> left{curve.p0};
    std::vector<PointF> right{curve.p0};
    left.reserve(pieces.size() + 4);
    right.reserve(pieces.size() + 1);
    float running = 0.0f;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto& piece = pieces[i];
        const PointF delta{piece.x1 - piece.x0, piece.y1 - piece.y0};
        running += length(delta);
        // The half-width grows in proportion to the length covered, from zero at the start to
        // big_h * s at the head. The floor on total avoids dividing by zero when the body has no
        // length.
        const float half_width = big_h * s * running / std::max(total, 0.001f);
        const bool last = i + 1 == pieces.size();
        // The last piece takes its end point and direction from the head base, so the final edge
        // of the body is square to the axis of the head.
        const PointF point = last ? base.point : PointF{piece.x1, piece.y1};
        const PointF direction = last ? base.direction : unit_or(delta, {1.0f, 0.0f});
        const PointF offset = scale(normal_of(direction), half_width);
        left.push_back(add(point, offset));
        right.push_back(sub(point, offset));
    }
    const PointF back = sub(curve.p2, scale(base.direction, 5.0f * big_h * s));
    const PointF barb_offset = scale(normal_of(base.direction), barb);
    left.push_back(add(back, barb_offset));
    left.push_back(curve.p2);
    left.push_back(sub(back, barb_offset));
    // Reversing the right side makes one loop: up the left side, round the barbs and tip, then
    // back down to the start.
    left.insert(left.end(), right.rbegin(), right.rend());

    VectorPath path;
    path.fills.push_back(std::move(left));
    return path;
}

}  // namespace

ArrowPreset arrow_preset_of(const ArrowStyle& style) {
    if (!style.head_at_start && !style.head_at_end) return ArrowPreset::Line;
    // The sums below rely on each double preset following its single one in ArrowPreset: an open
    // head with a start head gives 1 + 1 = DoubleArrow, a triangle 3 + 1 = SolidDoubleArrow.
    const auto start = static_cast<std::uint8_t>(style.head_at_start ? 1 : 0);
    switch (style.head) {
        case ArrowHeadKind::Open: return static_cast<ArrowPreset>(1 + start);
        case ArrowHeadKind::Triangle: return static_cast<ArrowPreset>(3 + start);
        case ArrowHeadKind::Dart: return ArrowPreset::DartArrow;
    }
    // Reached when the head holds a value outside the enumerators, as a cast from a stored byte
    // can produce.
    return ArrowPreset::Line;
}

// The case numbers mirror ArrowPreset; a new enumerator without a case here would be labelled as
// the plain line.
core::BilingualText arrow_preset_label(std::uint8_t preset) {
    switch (preset) {
        case 1: return {"单箭头", "Arrow"};
        case 2: return {"双箭头", "Double arrow"};
        case 3: return {"实心箭头", "Solid arrow"};
        case 4: return {"实心双箭头", "Solid double arrow"};
        case 5: return {"尖尾箭头", "Dart arrow"};
        default: return {"直线", "Line"};
    }
}

VectorSegment quadratic_subcurve_segment(const Quadratic& curve, float t0, float t1) {
    // A range that ends before it begins shrinks to the single point at t0 instead of running
    // backwards.
    t1 = std::max(t1, t0);
    const PointF s = curve_point(curve, t0);
    const PointF e = curve_point(curve, t1);
    // The control point of the shorter quadratic lies on the tangent at s, half the derivative
    // times the parameter range away.
    const PointF c = add(s, scale(curve_derivative(curve, t0), (t1 - t0) / 2.0f));
    if (point_segment_distance(c, s, e) < 0.0001f) return VectorSegment::line(s, e);
    // Handles two thirds of the way from each end to the control point make the cubic trace the
    // same curve as the quadratic.
    return VectorSegment::cubic(s, add(s, scale(sub(c, s), 2.0f / 3.0f)),
                                add(e, scale(sub(c, e), 2.0f / 3.0f)), e);
}

// Walks from the tip in parameter steps of 1/64 and refines the first step that reaches the wanted
// straight-line distance. The direction is the chord from base to tip, not the tangent, so on a
// bent curve the head follows the stretch it covers.
ArrowHeadBase arrow_head_base(const Quadratic& curve, bool from_end, float chord_distance) {
    const float d = std::max(chord_distance, 0.001f);
    const PointF tip = from_end ? curve.p2 : curve.p0;
    const auto parameter_of = [&](int i) {
        const float t = static_cast<float>(i) / kSamples;
        return from_end ? 1.0f - t : t;
    };
    for (int i = 1; i <= kSamples; ++i) {
        const float far = parameter_of(i);
        if (distance(curve_point(curve, far), tip) < d) continue;
        float near = parameter_of(i - 1);
        float bracket_far = far;
        // Throughout, near is closer to the tip than d and bracket_far is not. Eighteen halvings
        // shrink the 1/64 bracket to about 2^-24.
        for (int step = 0; step < kBisectionSteps; ++step) {
            const float middle = (near + bracket_far) / 2.0f;
            if (distance(curve_point(curve, middle), tip) >= d) {
                bracket_far = middle;
            } else {
                near = middle;
            }
        }
        const float t = (near + bracket_far) / 2.0f;
        const PointF point = curve_point(curve, t);
        return {point, unit_or(sub(tip, point), {1.0f, 0.0f}), t, d};
    }
    // No sample is far enough from the tip: a degenerate curve keeps the tip and its tangent.
    const PointF tangent = from_end ? sub(curve.p2, curve.q) : scale(sub(curve.q, curve.p0), -1.0f);
    const PointF fallback = from_end ? PointF{1.0f, 0.0f} : PointF{-1.0f, 0.0f};
    return {tip, unit_or(tangent, fallback), from_end ? 1.0f : 0.0f, d};
}

VectorPath build_arrow_geometry(PointF start, PointF end, PointF bend, const ArrowStyle& style) {
    if (!is_finite(start) || !is_finite(end) || !is_finite(bend) || !std::isfinite(style.width))
        return {};
    // Measured straight between the end points, so a far bend does not rescue an arrow whose ends
    // nearly coincide.
    const float span = distance(start, end);
    if (span < 1.0f) return {};
    // The control point that makes the curve pass through the bend at t = 1/2.
    const Quadratic curve{start, sub(scale(bend, 2.0f), scale(add(start, end), 0.5f)), end};
    const float total = curve_length(curve);
    const float h = std::max(style.width, 0.5f);

    if (style.head == ArrowHeadKind::Dart && style.head_at_end) return build_dart(curve, total, style.width);

    float g = 0.0f, u = 0.0f, wanted = 0.0f;
    bool filled = false;
    if (style.head == ArrowHeadKind::Triangle) {
        // Limits the head to 45% of the curve length, so two heads together take at most 90%.
        const float s = std::min(1.0f, 0.45f * total / (3.2f * h));
        g = 3.2f * h * s;
        u = 1.65f * h * s;
        // The second bound keeps the end of the shaft at least 0.55 * h from the slanted sides of
        // the head where there is room, so a thick shaft does not poke through near the tip.
        const float inset = std::min(std::max(0.35f * u, 0.55f * h),
                                     std::max(0.0f, g - 0.55f * h * std::hypot(g, u) /
                                                            std::max(u, 0.001f)));
        // At width 4 on a long curve g is 12.8, u is 6.6 and inset is 2.31, so the shaft stops
        // 10.49 from the tip, overlapping the back of the head.
        wanted = std::max(0.12f * g, std::max(1.25f * h, g) - inset);
        filled = true;
    } else {
        const float wing = 4.2f * h + 6.0f;
        const float s = std::min(1.0f, 0.45f * total / (kCos19 * wing));
        g = kCos19 * wing * s;
        u = kSin19 * wing * s;
        // An open head covers nothing, so the shaft runs nearly to the tip: at width 4 it stops
        // 2.2 short.
        wanted = std::max(0.55f * h, 1.0f);
    }
    // Capping r at 45% of the span ensures the search finds a base, since the opposite end point
    // is always farther away, and keeps the bases of the two heads apart.
    const float r = std::min({wanted, 0.45f * total, 0.45f * span});
    const ArrowHeadBase start_base = arrow_head_base(curve, false, r);
    const ArrowHeadBase end_base = arrow_head_base(curve, true, r);
    const float t0 = style.head_at_start ? start_base.parameter : 0.0f;
    const float t1 = std::max(style.head_at_end ? end_base.parameter : 1.0f, t0);

    VectorPath path;
    path.segments.push_back(quadratic_subcurve_segment(curve, t0, t1));
    const auto add_head = [&](PointF tip, const ArrowHeadBase& base) {
        const auto [left, right] = head_corners(tip, base.direction, g, u);
        if (filled) {
            path.fills.push_back({left, tip, right});
        } else {
            path.segments.push_back(VectorSegment::line(left, tip));
            path.segments.push_back(VectorSegment::line(tip, right));
        }
    };
    if (style.head_at_end) add_head(end, end_base);
    if (style.head_at_start) add_head(start, start_base);
    return path;
}

}  // namespace brivanta::vector
