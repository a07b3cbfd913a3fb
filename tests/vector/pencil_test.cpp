/*
 * Checks how smooth_pen_stroke turns raw pen samples into connected lines and curves. The inputs
 * are synthetic strokes with known shapes: straight runs, corners, a reversal and a jittered
 * circle. The tests look at the segment end points, which must stay near the samples, and at
 * corners, which must survive unchanged. The last test covers point_at_arc_length on its own.
 */
#include "vector/pencil.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace brivanta::vector {
namespace {

using vector::SegmentKind;
using vector::VectorSegment;

float distance(PointF a, PointF b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Compares end points exactly, so even a tiny gap between segments fails. Starting at 1 makes
// paths with no or one segment pass without a comparison.
void expect_connected(const VectorPath& path) {
    for (std::size_t i = 1; i < path.segments.size(); ++i)
        EXPECT_EQ(path.segments[i].from, path.segments[i - 1].to) << "segment " << i;
}

// Looks at segment ends only, so the stroke's first point is not found. Exact equality is
// intended: a smoothed corner would have moved and no longer match.
bool has_vertex(const VectorPath& path, PointF p) {
    for (const auto& s : path.segments)
        if (s.to == p) return true;
    return false;
}

TEST(SmoothPenStroke, TrivialInputs) {
    EXPECT_TRUE(smooth_pen_stroke({}).segments.empty());
    const std::vector<PointF> all_nan{{NAN, 1}, {2, INFINITY}};
    EXPECT_TRUE(smooth_pen_stroke(all_nan).segments.empty());
    // The second and third points lie only 0.005 and 0.009 from the first and merge into it, and
    // the NaN point is dropped. The zero-length line that remains keeps a tap from vanishing.
    const std::vector<PointF> clustered{{5, 5}, {5.005f, 5}, {5, 5.009f}, {NAN, 0}};
    const VectorPath dot = smooth_pen_stroke(clustered);
    ASSERT_EQ(dot.segments.size(), 1u);
    EXPECT_EQ(dot.segments[0], VectorSegment::line({5, 5}, {5, 5}));
    const std::vector<PointF> two{{0, 0}, {10, 3}};
    const VectorPath line = smooth_pen_stroke(two);
    ASSERT_EQ(line.segments.size(), 1u);
    EXPECT_EQ(line.segments[0], VectorSegment::line({0, 0}, {10, 3}));
}

TEST(SmoothPenStroke, ThreePointTurnOfFortyDegreesKeepsItsVertex) {
    // Below 40° the wider-scale checks apply, and a turn that stays under 40° at 4 px is no
    // corner: the middle sample is smoothed (by at most 0.75 px).
    struct Case { float degrees; bool corner; };
    for (const Case c : {Case{45.0f, true}, Case{40.0f, true}, Case{37.0f, false}}) {
        SCOPED_TRACE(c.degrees);
        const float radians = c.degrees * 3.14159265f / 180.0f;
        // The first leg runs along x, so the angle of the second leg is the turn itself. At 45
        // degrees the last point is (17.07, 7.07).
        const std::vector<PointF> points{{0, 0}, {10, 0}, {10 + 10 * std::cos(radians), 10 * std::sin(radians)}};
        const VectorPath path = smooth_pen_stroke(points);
        expect_connected(path);
        EXPECT_EQ(has_vertex(path, {10, 0}), c.corner);
        if (c.corner) {
            ASSERT_EQ(path.segments.size(), 2u);
            EXPECT_EQ(path.segments[0].kind, SegmentKind::Line);
            EXPECT_EQ(path.segments[1].kind, SegmentKind::Line);
        }
    }
}

TEST(SmoothPenStroke, RightAngleIsACornerWithStraightSides) {
    std::vector<PointF> points;
    for (int x = 0; x <= 20; ++x) points.push_back({static_cast<float>(x), 0});
    // Starts at 1 so that the corner sample (20, 0) appears only once.
    for (int y = 1; y <= 20; ++y) points.push_back({20, static_cast<float>(y)});
    const VectorPath path = smooth_pen_stroke(points);
    expect_connected(path);
    EXPECT_TRUE(has_vertex(path, {20, 0}));
    for (const auto& s : path.segments) {
        EXPECT_EQ(s.kind, SegmentKind::Line);
        // Each end must lie on one of the two sides; smoothing across the corner would pull points
        // off both.
        EXPECT_TRUE(s.from.y == 0 || s.from.x == 20);
        EXPECT_TRUE(s.to.y == 0 || s.to.x == 20);
    }
    EXPECT_EQ(path.segments.front().from, (PointF{0, 0}));
    EXPECT_EQ(path.segments.back().to, (PointF{20, 20}));
}

TEST(SmoothPenStroke, StraightRunsBecomeLinesAtMost64SamplesLong) {
    std::vector<PointF> points;
    // Each step is 1 px long, since 0.6² + 0.8² = 1, so 64 samples span 64 px. The 200 px stroke
    // then needs at least 200 / 64, rounded up to 4 segments.
    for (int i = 0; i <= 200; ++i) points.push_back({static_cast<float>(i) * 0.6f, static_cast<float>(i) * 0.8f});
    const VectorPath path = smooth_pen_stroke(points);
    ASSERT_GE(path.segments.size(), 4u);  // 200 samples, at most 64 per segment
    expect_connected(path);
    for (const auto& s : path.segments) {
        EXPECT_EQ(s.kind, SegmentKind::Line);
        EXPECT_LE(distance(s.from, s.to), 64.0f + 1e-3f);
    }
}

TEST(SmoothPenStroke, NoSampleMovesFurtherThanThreeQuartersOfAPixel) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> jitter(-1.5f, 1.5f);
    std::vector<PointF> points;
    for (int i = 0; i < 300; ++i) {
        // 300 steps of 0.05 rad at radius 40 go round the circle almost 2.4 times, about 2 px per
        // sample before jitter and rounding.
        const float t = static_cast<float>(i) * 0.05f;
        points.push_back({std::round(40 * std::cos(t) + jitter(random)), std::round(40 * std::sin(t) + jitter(random))});
    }
    const VectorPath path = smooth_pen_stroke(points);
    expect_connected(path);
    for (const auto& s : path.segments) {
        float nearest = INFINITY;
        // The nearest sample is at most as far away as the one the point came from, so the 0.75
        // limit on movement must hold here too.
        for (const PointF& p : points) nearest = std::min(nearest, distance(p, s.to));
        EXPECT_LE(nearest, 0.75f + 1e-4f) << "seed 7";
    }
}

TEST(SmoothPenStroke, ReversalsStayCorners) {
    std::vector<PointF> points;
    for (int x = 0; x <= 15; ++x) points.push_back({static_cast<float>(x), 0});
    // The way back starts at x = 14 and one pixel lower, so (15, 0) is the only sample at the far
    // end and the stroke turns there by 135 degrees.
    for (int x = 14; x >= 0; --x) points.push_back({static_cast<float>(x), 1});
    const VectorPath path = smooth_pen_stroke(points);
    expect_connected(path);
    float reach = 0;
    for (const auto& s : path.segments) reach = std::max(reach, s.to.x);
    // Averaging with its neighbours would bring the far end below 15, so the comparison is exact.
    EXPECT_EQ(reach, 15.0f);  // the turning point is an anchor, not smoothed away
}

TEST(PointAtArcLength, InterpolatesAndClamps) {
    const std::vector<PointF> points{{0, 0}, {10, 0}, {10, 10}};
    // One running length per point, in the same order. Length 15 lies halfway between 10 and 20,
    // hence halfway along the second leg at (10, 5); lengths outside 0 to 20 give the first or
    // last point.
    const std::vector<float> arc{0, 10, 20};
    EXPECT_EQ(point_at_arc_length(points, arc, -1), (PointF{0, 0}));
    EXPECT_EQ(point_at_arc_length(points, arc, 5), (PointF{5, 0}));
    EXPECT_EQ(point_at_arc_length(points, arc, 15), (PointF{10, 5}));
    EXPECT_EQ(point_at_arc_length(points, arc, 99), (PointF{10, 10}));
}

}  // namespace
}  // namespace brivanta::vector
