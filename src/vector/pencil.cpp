/*
 * Turns raw pen samples into a path of lines and cubics that follows the drawn stroke closely but
 * drops its jitter. Samples are filtered, measured by arc length and searched for corners; then
 * the points between corners are smoothed, anchors are chosen and one segment is fitted between
 * each pair of neighbouring anchors. The steps share the arrays of Stroke, indexed by the same
 * sample number, and each step needs the results of those before it. Arc lengths come from the raw
 * samples and also serve to look up positions in the smoothed ones.
 */
#include "vector/pencil.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brivanta::vector {

namespace {

constexpr float kDuplicateDistance = 0.01f;
constexpr float kZeroLength = 0.0001f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kWindow = 3.0f;       // suppression and protection half-width (arc length)
constexpr float kMaxMove = 0.75f;     // largest move of a sample from its raw position
constexpr std::size_t kMaxSpan = 64;  // samples between forced anchors

PointF add(PointF a, PointF b) { return {a.x + b.x, a.y + b.y}; }
PointF sub(PointF a, PointF b) { return {a.x - b.x, a.y - b.y}; }
PointF scale(PointF a, float s) { return {a.x * s, a.y * s}; }
float dot(PointF a, PointF b) { return a.x * b.x + a.y * b.y; }
float cross(PointF a, PointF b) { return a.x * b.y - a.y * b.x; }
float length(PointF a) { return std::sqrt(dot(a, a)); }

// Gives the zero vector for very short input. In fit_segments this makes the dot product with the
// chord zero, which selects the collapsed handle.
PointF unit(PointF v) {
    const float l = length(v);
    return l < kZeroLength ? PointF{} : scale(v, 1.0f / l);
}

// Distance to the segment start–end; a zero-length chord measures to its first point.
float chord_distance(PointF p, PointF start, PointF end) {
    const PointF d = sub(end, start);
    const float d2 = dot(d, d);
    const float t = d2 > 0.0f ? std::clamp(dot(sub(p, start), d) / d2, 0.0f, 1.0f) : 0.0f;
    return length(sub(sub(p, start), scale(d, t)));
}

// Signed turning angle at `b` between a→b and b→c, in degrees; 0 when either leg is too short.
float turning_angle(PointF a, PointF b, PointF c) {
    const PointF in = sub(b, a);
    const PointF out = sub(c, b);
    if (length(in) * length(out) <= kZeroLength) return 0.0f;
    // The result lies between -180 and 180: going from (0, 0) to (1, 0) to (1, 1) has cross 1 and
    // dot 0, which is 90 degrees.
    return std::atan2(cross(in, out), dot(in, out)) * kDegreesPerRadian;
}

// The stroke's working arrays, allocated once with the sample count as capacity.
struct Stroke {
    std::vector<PointF> raw;
    // Length of the raw polyline up to each sample, starting at 0 and rising; the binary searches
    // depend on that order.
    std::vector<float> arc;
    // Zero means the sample is not a corner candidate.
    std::vector<float> score;
    std::vector<char> sharp;
    // Set for chosen corners and for both ends of the stroke.
    std::vector<char> corner;

    std::size_t size() const { return raw.size(); }
    PointF at(std::span<const PointF> points, float t) const { return point_at_arc_length(points, arc, t); }

    // [first, last) of the samples within ±3 px of arc length of sample k.
    std::pair<std::size_t, std::size_t> window(std::size_t k) const {
        const auto first = std::lower_bound(arc.begin(), arc.end(), arc[k] - kWindow);
        const auto last = std::upper_bound(arc.begin(), arc.end(), arc[k] + kWindow);
        return {static_cast<std::size_t>(first - arc.begin()),
                static_cast<std::size_t>(last - arc.begin())};
    }
};

void filter_samples(std::span<const PointF> points, Stroke& stroke) {
    stroke.raw.reserve(points.size());
    for (const PointF& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        // Compares with the last kept sample, so slow movement still adds up: with steps of 0.004
        // the third sample after a kept one is 0.012 away and is kept. Dropping near duplicates
        // also keeps the arc-length steps that are later divided by above zero.
        if (!stroke.raw.empty() && length(sub(p, stroke.raw.back())) <= kDuplicateDistance) continue;
        stroke.raw.push_back(p);
    }
}

// Needs at least one sample; smooth_pen_stroke returns earlier for an empty stroke.
void build_arc_lengths(Stroke& stroke) {
    stroke.arc.resize(stroke.size());
    stroke.arc[0] = 0.0f;
    for (std::size_t i = 1; i < stroke.size(); ++i)
        stroke.arc[i] = stroke.arc[i - 1] + length(sub(stroke.raw[i], stroke.raw[i - 1]));
}

// Scores the interior samples that look like corners at 2 px and 4 px of arc length too.
void find_corner_candidates(Stroke& stroke) {
    const std::size_t n = stroke.size();
    stroke.score.assign(n, 0.0f);
    stroke.sharp.assign(n, 0);
    if (n < 3) return;
    const std::span<const PointF> raw = stroke.raw;
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const float theta = turning_angle(raw[k - 1], raw[k], raw[k + 1]);
        const float e = std::abs(theta);
        // With three samples there is a single interior point and no finer shape to compare, so
        // its own angle decides.
        if (n == 3) {
            if (e >= 40.0f) stroke.score[k] = theta * theta;
            continue;
        }
        if (e < 35.0f) continue;
        const float s = stroke.arc[k];
        const float theta2 = turning_angle(stroke.at(raw, s - 2.0f), raw[k], stroke.at(raw, s + 2.0f));
        // The turn must persist at 2 px: a 60 degree turn between neighbouring samples needs at
        // least 45 degrees here, otherwise it counts as jitter.
        if (std::abs(theta2) < 0.75f * e) continue;
        // Opposite signs normally mean a wiggle. Near a full reversal the sign can flip between,
        // say, 178 and -178 degrees, so two angles of at least 150 may disagree.
        if (theta2 * theta < 0.0f && std::min(e, std::abs(theta2)) < 150.0f) continue;
        const PointF before = stroke.at(raw, s - 4.0f);
        const PointF after = stroke.at(raw, s + 4.0f);
        const float theta4 = turning_angle(before, raw[k], after);
        if (std::abs(theta4) < 40.0f) continue;
        if (theta4 * theta < 0.0f && std::min(e, std::abs(theta4)) < 150.0f) continue;
        // Both arms must reach 2 px away in a straight line. This also rules out candidates less
        // than 2 px of arc length from either end of the stroke.
        if (length(sub(before, raw[k])) < 2.0f || length(sub(after, raw[k])) < 2.0f) continue;
        stroke.score[k] = e * std::abs(theta4);
        stroke.sharp[k] = e >= 75.0f;
    }
}

// Keeps sharp candidates and every other candidate that is the best within its ±3 px window
// (the earlier of equal scores wins); both ends are always corners.
void select_corners(Stroke& stroke) {
    const std::size_t n = stroke.size();
    stroke.corner.assign(n, 0);
    stroke.corner[0] = stroke.corner[n - 1] = 1;
    for (std::size_t k = 1; k + 1 < n; ++k) {
        if (stroke.score[k] == 0.0f) continue;
        if (stroke.sharp[k]) {
            stroke.corner[k] = 1;
            continue;
        }
        // Candidates that lose still suppress others, because scores are compared rather than
        // chosen corners. With scores 9, 7 and 5 spaced 2 px apart, 7 loses to 9 and 5 loses to 7,
        // leaving only the first. Sharp neighbours compete here too.
        const auto [first, last] = stroke.window(k);
        bool beaten = false;
        for (std::size_t i = first; i < last && !beaten; ++i) {
            if (i == k) continue;
            beaten = stroke.score[i] > stroke.score[k] || (i < k && stroke.score[i] == stroke.score[k]);
        }
        stroke.corner[k] = !beaten;
    }
}

// Two passes of a 5-tap arc-length filter that keep only the move across the local tangent and
// never take a sample more than 0.75 px from its raw position; corners and their ±3 px windows
// stay where they were drawn.
std::vector<PointF> smooth_samples(const Stroke& stroke) {
    const std::size_t n = stroke.size();
    std::vector<char> protect(stroke.corner);
    // The end samples are protected through the copied corner flags, but only interior corners
    // extend protection to their window.
    for (std::size_t c = 1; c + 1 < n; ++c) {
        if (!stroke.corner[c]) continue;
        const auto [first, last] = stroke.window(c);
        for (std::size_t i = first; i < last; ++i) protect[i] = 1;
    }
    std::vector<PointF> current(stroke.raw);
    if (n < 3) return current;
    // Each pass reads current and writes next, so the result does not depend on the order in which
    // samples are visited. Protected entries keep their raw value from this copy.
    std::vector<PointF> next(stroke.raw);
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t j = 1; j + 1 < n; ++j) {
            if (protect[j]) continue;
            const float s = stroke.arc[j];
            // Near the ends of the stroke these lookups stop at the first or last point.
            const PointF a = stroke.at(current, s - 3.0f);
            const PointF b = stroke.at(current, s - 1.5f);
            const PointF c = current[j];
            const PointF d = stroke.at(current, s + 1.5f);
            const PointF f = stroke.at(current, s + 3.0f);
            const PointF chord = sub(f, a);
            const float chord_length = length(chord);
            const PointF t = chord_length < kZeroLength ? PointF{} : scale(chord, 1.0f / chord_length);
            // Weights 1, 4, 6, 4, 1 add up to 16, hence the factor 0.0625.
            const PointF filtered = scale(add(add(add(a, scale(b, 4.0f)), add(scale(c, 6.0f), scale(d, 4.0f))), f),
                                          0.0625f);
            // Signed distance from c to the filtered point along the normal of t. Dropping the
            // part along t stops samples from sliding along the stroke; a zero t gives m = 0 and
            // leaves the sample in place.
            const float m = (filtered.y - c.y) * t.x - (filtered.x - c.x) * t.y;
            PointF q{c.x - t.y * m, c.y + t.x * m};
            // Measured from the raw sample rather than the current one, so the limit holds for
            // both passes together.
            const PointF moved = sub(q, stroke.raw[j]);
            const float move = length(moved);
            if (move > kMaxMove) q = add(stroke.raw[j], scale(moved, kMaxMove / move));
            next[j] = q;
        }
        current = next;
    }
    return current;
}

// Marks the samples where output segments begin and end: every corner, at least every 64
// samples, and wherever the stroke leaves the chord of its span by too much.
std::vector<char> choose_anchors(const Stroke& stroke, std::span<const PointF> smoothed) {
    const std::size_t n = stroke.size();
    std::vector<char> anchor(stroke.corner);
    std::vector<std::pair<std::size_t, std::size_t>> work;
    // Each span ends at the next corner, after 64 samples or at the last sample, and the next span
    // starts on that same anchor.
    for (std::size_t d = 0; d + 1 < n;) {
        std::size_t e = d + 1;
        while (e < n - 1 && e < d + kMaxSpan && !stroke.corner[e]) ++e;
        anchor[d] = anchor[e] = 1;
        work.assign(1, {d, e});
        // Splits the span at its worst sample until each part is close enough to its chord. The
        // worst sample lies strictly between h and g, so both parts are shorter and the loop ends.
        while (!work.empty()) {
            const auto [h, g] = work.back();
            work.pop_back();
            if (g <= h + 1) continue;
            const auto [worst, metric] =
                max_chord_deviation(smoothed, stroke.raw, h, g, h + 1, {h + 1, -1.0f});
            // A metric above 1 means a smoothed sample is more than 0.25 px from the chord or a
            // raw one more than 0.9 px.
            if (metric > 1.0f) {
                anchor[worst] = 1;
                work.push_back({h, worst});
                work.push_back({worst, g});
            }
        }
        d = e;
    }
    return anchor;
}

std::vector<VectorSegment> fit_segments(const Stroke& stroke, std::span<const PointF> smoothed,
                                        std::span<const char> anchor) {
    std::vector<std::size_t> anchors;
    for (std::size_t i = 0; i < anchor.size(); ++i)
        if (anchor[i]) anchors.push_back(i);
    std::vector<VectorSegment> segments;
    segments.reserve(anchors.size());
    for (std::size_t k = 0; k + 1 < anchors.size(); ++k) {
        const std::size_t from = anchors[k], to = anchors[k + 1];
        const PointF start = smoothed[from];
        const PointF end = smoothed[to];
        float bow = 0.0f;
        for (std::size_t i = from; i <= to; ++i)
            bow = std::max(bow, chord_distance(stroke.raw[i], start, end));
        // Largest sideways offset allowed for a handle. A cubic strays from its chord by at most
        // 0.75 of that offset, so bow plus the added bulge stays within 0.915 px: a bow of 0.84
        // leaves 0.1, and a bow of 0.5 reaches the cap of 0.2.
        const float budget = std::clamp((0.915f - bow) / 0.75f, 0.0f, 0.2f);
        const PointF chord = sub(end, start);
        const PointF u = unit(chord);
        const float third = length(chord) / 3.0f;
        PointF c1, c2;
        // At a corner the handle lies on the chord, so the segment leaves straight and the corner
        // stays crisp.
        if (stroke.corner[from]) {
            c1 = add(start, scale(chord, 1.0f / 3.0f));
        } else {
            // The tangent halves the angle between the chords on either side of the anchor. The
            // neighbouring segment computes the same direction for its handle, so the two join
            // without a kink. The index k - 1 is valid because the first anchor is a corner.
            const PointF t1 = unit(add(unit(sub(start, smoothed[anchors[k - 1]])), u));
            // When the chords fold back on each other the handle collapses onto the anchor.
            // Otherwise its length is limited by the budget and a third of the chord: at 30
            // degrees with budget 0.2 it is 0.2 / 0.5 = 0.4.
            c1 = dot(t1, u) <= 0.0f
                     ? start
                     : add(start, scale(t1, std::min(budget / std::max(std::abs(cross(u, t1)), kZeroLength), third)));
        }
        if (stroke.corner[to]) {
            c2 = add(start, scale(chord, 2.0f / 3.0f));
        } else {
            // Mirrors the start handle; k + 2 exists because the last anchor is always a corner.
            const PointF t2 = unit(add(u, unit(sub(smoothed[anchors[k + 2]], end))));
            c2 = dot(t2, u) <= 0.0f
                     ? end
                     : sub(end, scale(t2, std::min(budget / std::max(std::abs(cross(u, t2)), kZeroLength), third)));
        }
        if (chord_distance(c1, start, end) < 0.001f && chord_distance(c2, start, end) < 0.001f) {
            segments.push_back(VectorSegment::line(start, end));
        } else {
            segments.push_back(VectorSegment::cubic(start, c1, c2, end));
        }
    }
    return segments;
}

}  // namespace

// Interpolates between the two samples around t and clamps to the first and last point. The arrays
// must be non-empty and equally long. With arc lengths 0, 2, 5 and t = 3 it finds k = 2 and
// returns the point one third of the way from sample 1 to sample 2.
PointF point_at_arc_length(std::span<const PointF> points, std::span<const float> arc_lengths,
                           float t) {
    if (t <= 0.0f) return points[0];
    const std::size_t n = points.size();
    const auto below = std::lower_bound(arc_lengths.begin(), arc_lengths.end(), t);
    const std::size_t k = std::min(static_cast<std::size_t>(below - arc_lengths.begin()), n - 1);
    if (k == 0) return points[0];
    const float span = arc_lengths[k] - arc_lengths[k - 1];
    const float f = std::clamp((t - arc_lengths[k - 1]) / span, 0.0f, 1.0f);
    return add(points[k - 1], scale(sub(points[k], points[k - 1]), f));
}

// Scans from first_index up to but not including g, starting from the caller's best; on equal
// metrics the later sample wins. A smoothed distance of 0.2 and a raw one of 0.99 give max(0.8,
// 1.1) = 1.1.
std::pair<std::size_t, float> max_chord_deviation(std::span<const PointF> smoothed,
                                                  std::span<const PointF> raw, std::size_t h,
                                                  std::size_t g, std::size_t first_index,
                                                  std::pair<std::size_t, float> best) {
    const PointF start = smoothed[h];
    const PointF end = smoothed[g];
    for (std::size_t i = first_index; i < g; ++i) {
        const float metric = std::max(4.0f * chord_distance(smoothed[i], start, end),
                                      chord_distance(raw[i], start, end) / 0.9f);
        if (metric >= best.second) best = {i, metric};
    }
    return best;
}

VectorPath smooth_pen_stroke(std::span<const PointF> points) {
    Stroke stroke;
    filter_samples(points, stroke);
    VectorPath path;
    if (stroke.size() == 0) return path;
    // A single tap becomes a zero-length line, so it still leaves a segment in the path.
    if (stroke.size() == 1) {
        path.segments.push_back(VectorSegment::line(stroke.raw[0], stroke.raw[0]));
        return path;
    }
    build_arc_lengths(stroke);
    find_corner_candidates(stroke);
    select_corners(stroke);
    const std::vector<PointF> smoothed = smooth_samples(stroke);
    const std::vector<char> anchor = choose_anchors(stroke, smoothed);
    path.segments = fit_segments(stroke, smoothed, anchor);
    return path;
}

}  // namespace brivanta::vector
