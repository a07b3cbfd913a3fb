/*
 * Checks how an arrow given by start, end, bend and style turns into stroked segments and filled
 * polygons. Most tests lay the arrow along the x axis, so that x measures distance along the shaft
 * and y the distance from it. Open heads show up as two extra segments after the shaft, solid
 * heads as fills, and a dart with an end head as a single fill without segments. The last two
 * tests cover the head base on a curve and the mapping from styles to presets.
 */
#include "vector/arrow_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace brivanta::vector {
namespace {

// The two flags are easy to swap: the start of the arrow comes first, then the end.
ArrowStyle style_of(float width, ArrowHeadKind head, bool at_start, bool at_end) {
    return ArrowStyle{width, head, at_start, at_end};
}

float length_of(PointF a, PointF b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Length 1 is the shortest arrow drawn: 0.9 gives nothing, 1.0 gives segments. A non-finite bend
// or width also empties the path, even at length 100.
TEST(ArrowGeometry, TooShortOrNonFiniteGivesEmptyPath) {
    const ArrowStyle open = style_of(4, ArrowHeadKind::Open, false, true);
    EXPECT_EQ(build_arrow_geometry({0, 0}, {0.9f, 0}, {0.45f, 0}, open), VectorPath{});
    EXPECT_FALSE(build_arrow_geometry({0, 0}, {1.0f, 0}, {0.5f, 0}, open).segments.empty());
    EXPECT_EQ(build_arrow_geometry({0, 0}, {100, 0}, {NAN, 0}, open), VectorPath{});
    EXPECT_EQ(build_arrow_geometry({0, 0}, {100, 0}, {50, 0}, style_of(INFINITY, ArrowHeadKind::Open, false, true)),
              VectorPath{});
}

TEST(ArrowGeometry, OpenHeadOnALongArrow) {
    const VectorPath path =
        build_arrow_geometry({0, 0}, {200, 0}, {100, 0}, style_of(4, ArrowHeadKind::Open, false, true));
    // ASSERT leaves the test on a mismatch, so the indexing below cannot run past the end.
    ASSERT_EQ(path.segments.size(), 3u);
    const auto& shaft = path.segments[0];
    EXPECT_EQ(shaft.kind, vector::SegmentKind::Line);
    EXPECT_EQ(shaft.from, (PointF{0, 0}));
    EXPECT_NEAR(shaft.to.x, 197.8f, 1e-3);  // r = max(0.55 × 4, 1) = 2.2
    const auto& wing_in = path.segments[1];
    const auto& wing_out = path.segments[2];
    // The wings form one continuous line through the tip: the first runs into it, the second out
    // of it. The tip stays exactly at the arrow's end although the shaft stops 2.2 earlier.
    EXPECT_EQ(wing_in.to, (PointF{200, 0}));
    EXPECT_EQ(wing_out.from, (PointF{200, 0}));
    EXPECT_NEAR(length_of(wing_in.from, wing_in.to), 22.8f, 1e-3);
    EXPECT_NEAR(length_of(wing_out.from, wing_out.to), 22.8f, 1e-3);
    // Angle between wing and shaft, from the wing's sideways offset and its distance back from the
    // tip.
    EXPECT_NEAR(std::atan2(std::abs(wing_in.from.y), 200 - wing_in.from.x) * 180 / 3.14159265, 19.0, 1e-3);
    EXPECT_TRUE(path.fills.empty());
}

TEST(ArrowGeometry, HeadsShrinkOnShortArrows) {
    const VectorPath path =
        build_arrow_geometry({0, 0}, {20, 0}, {10, 0}, style_of(4, ArrowHeadKind::Open, false, true));
    ASSERT_EQ(path.segments.size(), 3u);
    const auto& wing = path.segments[1];
    EXPECT_NEAR(20 - wing.from.x, 9.0f, 1e-3);  // 45 % of the length
    // The 9 is measured along the shaft. The wing leans by 19 degrees, whose cosine is 0.9455, so
    // its own length is 9 / 0.9455 = 9.52.
    EXPECT_NEAR(length_of(wing.from, wing.to), 9.0f / 0.94551855f, 1e-3);
}

TEST(ArrowGeometry, SolidHeadsAreFilledTriangles) {
    const VectorPath thin =
        build_arrow_geometry({0, 0}, {100, 0}, {50, 0}, style_of(0.2f, ArrowHeadKind::Triangle, false, true));
    ASSERT_EQ(thin.fills.size(), 1u);
    const auto& head = thin.fills[0];
    // Vertex 1 is the tip; vertices 0 and 2 are the base corners. At width 0.2 the head is 1.6
    // long and reaches 0.825 to each side.
    EXPECT_EQ(head[1], (PointF{100, 0}));
    EXPECT_NEAR(100 - head[0].x, 1.6f, 1e-4);
    EXPECT_NEAR(std::abs(head[0].y), 0.825f, 1e-4);

    const VectorPath both =
        build_arrow_geometry({0, 0}, {100, 0}, {50, 0}, style_of(4, ArrowHeadKind::Triangle, true, true));
    ASSERT_EQ(both.segments.size(), 1u);
    ASSERT_EQ(both.fills.size(), 2u);
    EXPECT_EQ(both.fills[0][1], (PointF{100, 0}));  // the end head first
    EXPECT_EQ(both.fills[1][1], (PointF{0, 0}));
    // The shaft is pulled back at both ends, so it touches neither tip.
    EXPECT_GT(both.segments[0].from.x, 0.0f);
    EXPECT_LT(both.segments[0].to.x, 100.0f);
}

TEST(ArrowGeometry, BendDecidesLineOrCurve) {
    const ArrowStyle style = style_of(2, ArrowHeadKind::Open, false, false);
    EXPECT_EQ(build_arrow_geometry({0, 0}, {100, 0}, {50, 0}, style).segments[0].kind,
              vector::SegmentKind::Line);
    const VectorPath bent = build_arrow_geometry({0, 0}, {100, 0}, {50, 1}, style);
    ASSERT_EQ(bent.segments.size(), 1u);
    EXPECT_EQ(bent.segments[0].kind, vector::SegmentKind::Cubic);
    // A quadratic through y = 1 at its middle has cubic control points at y = 4/3, so a height of
    // 1 also shows that the bounds follow the curve, not its controls.
    const auto bounds = vector::vector_path_bounds(bent);
    EXPECT_NEAR(bounds->height, 1.0f, 1e-3);  // the curve passes through the bend
}

TEST(ArrowGeometry, DartIsOneTaperedPolygon) {
    const VectorPath dart =
        build_arrow_geometry({0, 0}, {200, 0}, {100, 0}, style_of(4, ArrowHeadKind::Dart, true, true));
    EXPECT_TRUE(dart.segments.empty());
    ASSERT_EQ(dart.fills.size(), 1u);
    const auto& polygon = dart.fills[0];
    // The outline is closed explicitly: its first point is repeated as the last.
    EXPECT_EQ(polygon.front(), (PointF{0, 0}));
    EXPECT_EQ(polygon.back(), (PointF{0, 0}));
    EXPECT_NE(std::find(polygon.begin(), polygon.end(), PointF{200, 0}), polygon.end());
    // Barbs 3H wide (H = 4.16) stand behind the tip at 5H.
    float widest = 0;
    for (const PointF& p : polygon) widest = std::max(widest, std::abs(p.y));
    EXPECT_NEAR(widest, 3 * 4.16f, 1e-3);

    // Without an end head a dart is drawn as strokes, with the open head at the start.
    const VectorPath no_end =
        build_arrow_geometry({0, 0}, {200, 0}, {100, 0}, style_of(4, ArrowHeadKind::Dart, true, false));
    ASSERT_EQ(no_end.segments.size(), 3u);  // shaft and the open start head
    EXPECT_EQ(no_end.segments[1].to, (PointF{0, 0}));
    EXPECT_TRUE(no_end.fills.empty());
}

TEST(ArrowGeometry, HeadBaseFallsBackToTheTangentOnDegenerateCurves) {
    // All three points coincide, so there is no tangent to take. The direction then defaults to
    // the x axis, pointing outwards: +x at the end, -x at the start.
    const Quadratic point_curve{{5, 5}, {5, 5}, {5, 5}};
    const ArrowHeadBase at_end = arrow_head_base(point_curve, true, 3);
    EXPECT_EQ(at_end.point, (PointF{5, 5}));
    EXPECT_EQ(at_end.direction, (PointF{1, 0}));
    EXPECT_EQ(at_end.parameter, 1.0f);
    EXPECT_EQ(arrow_head_base(point_curve, false, 3).direction, (PointF{-1, 0}));
    // Walking back 10 from the end of a straight curve of length 100 lands on x = 90.
    const ArrowHeadBase base = arrow_head_base({{0, 0}, {50, 0}, {100, 0}}, true, 10);
    EXPECT_NEAR(base.point.x, 90.0f, 1e-3);
    EXPECT_EQ(base.direction, (PointF{1, 0}));
}

TEST(ArrowPresets, LabelsAndStyleMapping) {
    EXPECT_EQ(arrow_preset_label(7), (core::BilingualText{"直线", "Line"}));
    EXPECT_EQ(arrow_preset_label(4), (core::BilingualText{"实心双箭头", "Solid double arrow"}));
    struct Case { ArrowStyle style; ArrowPreset want; };
    // The flags outrank the head kind: a dart with neither head is a plain line. An open head at
    // the start alone already counts as a double arrow.
    const Case cases[] = {
        {style_of(1, ArrowHeadKind::Dart, false, false), ArrowPreset::Line},
        {style_of(1, ArrowHeadKind::Open, false, true), ArrowPreset::Arrow},
        {style_of(1, ArrowHeadKind::Open, true, false), ArrowPreset::DoubleArrow},
        {style_of(1, ArrowHeadKind::Triangle, false, true), ArrowPreset::SolidArrow},
        {style_of(1, ArrowHeadKind::Triangle, true, true), ArrowPreset::SolidDoubleArrow},
        {style_of(1, ArrowHeadKind::Dart, true, true), ArrowPreset::DartArrow},
    };
    for (const auto& c : cases) EXPECT_EQ(arrow_preset_of(c.style), c.want);
}

}  // namespace
}  // namespace brivanta::vector
