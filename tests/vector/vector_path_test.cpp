/*
 * Builds vector paths from points, rounded rectangles and arcs, then checks them both segment by
 * segment and through the functions that measure them. Construction is checked with exact
 * coordinates where the joints must meet, while flattening, bounds and nearest-point search are
 * checked against distances that can be worked out by hand. Most shapes are small and axis-aligned
 * so that the expected numbers follow from plain geometry. Degenerate input such as empty lists,
 * single points, NaN and oversized or negative radii is mixed in with the ordinary cases.
 */
#include "vector/vector_path.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace brivanta::vector {
namespace {

// True when every segment starts exactly where the previous one ended and the last ends where
// the first began.
bool is_one_closed_run(const VectorPath& path) {
    // The modulo pairs the last segment with the first: with four segments, i = 3 compares the end
    // of segment 3 with the start of segment 0. The comparison is exact, so neighbours must share
    // the very same float coordinates and not just close ones.
    for (std::size_t i = 0; i < path.segments.size(); ++i) {
        const auto& next = path.segments[(i + 1) % path.segments.size()];
        if (!(path.segments[i].to == next.from)) return false;
    }
    // An empty path passes the loop without a single comparison, so it has to be turned down here
    // or it would count as closed.
    return !path.segments.empty();
}

TEST(VectorPathFromPoints, DotsLinesAndEmpty) {
    EXPECT_TRUE(vector_path_from_points({}).segments.empty());
    // No points means no bounds at all, which callers can tell apart from the zero-sized bounds of
    // a dot.
    EXPECT_FALSE(vector_path_bounds(vector_path_from_points({})).has_value());
    const std::vector<PointF> one{{3, 4}};
    const VectorPath dot = vector_path_from_points(one);
    ASSERT_EQ(dot.segments.size(), 1u);
    // A lone point becomes a line of zero length, so it still has a segment to draw and measure.
    EXPECT_EQ(dot.segments[0], VectorSegment::line({3, 4}, {3, 4}));
    const std::vector<PointF> two{{0, 0}, {5, 0}};
    EXPECT_EQ(polyline_vector_path(two, false, true).segments.size(), 1u);  // two points never close
    const std::vector<PointF> three{{0, 0}, {5, 0}, {5, 5}};
    const VectorPath closed = polyline_vector_path(three, false, true);
    // Closing three points adds the edge from (5, 5) back to (0, 0) to the two drawn ones; the
    // open form below keeps just those two.
    ASSERT_EQ(closed.segments.size(), 3u);
    EXPECT_TRUE(is_one_closed_run(closed));
    EXPECT_EQ(polyline_vector_path(three, false, false).segments.size(), 2u);
}

TEST(PolylineVectorPath, SmoothedHandlesFollowCatmullRom) {
    // Evenly spaced points on a horizontal line keep both handles at y = 0 and leave x as the one
    // value to work out.
    const std::vector<PointF> points{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    const VectorPath path = polyline_vector_path(points, true, false);
    ASSERT_EQ(path.segments.size(), 3u);
    for (const auto& s : path.segments) {
        EXPECT_EQ(s.kind, SegmentKind::Cubic);
        EXPECT_EQ(s.control1.y, 0.0f);
        EXPECT_EQ(s.control2.y, 0.0f);
    }
    // An inner handle lies a sixth of the distance between the neighbouring points away from its
    // own point: 1 + (2 - 0) / 6 = 4/3 and 2 - (3 - 1) / 6 = 5/3.
    EXPECT_NEAR(path.segments[1].control1.x, 4.0f / 3.0f, 1e-6);
    EXPECT_NEAR(path.segments[1].control2.x, 5.0f / 3.0f, 1e-6);
    // At an open end the missing neighbour is replaced by the end point itself, so the handle is
    // shorter: 0 + (1 - 0) / 6 = 1/6 and 3 - (3 - 2) / 6 = 17/6.
    EXPECT_NEAR(path.segments[0].control1.x, 1.0f / 6.0f, 1e-6);
    EXPECT_NEAR(path.segments[2].control2.x, 17.0f / 6.0f, 1e-6);
}

TEST(RoundedRect, RadiusIsClampedAndContourCloses) {
    const RectF rect{0, 0, 40, 20};
    // The radius may be at most half the shorter side, so 1000 becomes 20 / 2 = 10 and the left
    // and right sides turn into half circles.
    const VectorPath huge = rounded_rect_vector_path(rect, 1000);
    EXPECT_TRUE(is_one_closed_run(huge));
    const auto bounds = vector_path_bounds(huge);
    ASSERT_TRUE(bounds.has_value());
    EXPECT_NEAR(bounds->height, 20.0f, 1e-4);
    EXPECT_NEAR(bounds->width, 40.0f, 1e-4);
    // Radius 10: the left arc's leftmost point is the middle of the left side.
    const auto nearest = nearest_point_on_vector_path(huge, {-5, 10}, std::nullopt, 0);
    ASSERT_TRUE(nearest.has_value());
    EXPECT_NEAR(nearest->distance, 5.0f, 0.05f);
    // The rectangle's corner lies outside the arc centred on (10, 10): it is 10 * sqrt(2), about
    // 14.14, from the centre, which leaves about 4.14 to the curve.
    EXPECT_NEAR(nearest_point_on_vector_path(huge, {0, 0}, std::nullopt, 0)->distance,
                10.0f * std::numbers::sqrt2_v<float> - 10.0f, 0.05f);

    // A negative radius counts as zero and gives four plain lines, with no zero-length cubics left
    // at the corners.
    const VectorPath square = rounded_rect_vector_path(rect, -3);
    ASSERT_EQ(square.segments.size(), 4u);
    for (const auto& s : square.segments) EXPECT_EQ(s.kind, SegmentKind::Line);
    EXPECT_TRUE(is_one_closed_run(square));
}

TEST(RoundedRect, FourRadii) {
    const RectF rect{10, 10, 50, 30};
    const float equal[4] = {4, 4, 4, 4};
    // Both builders must agree on segment order and exact coordinates here, since the paths are
    // compared as a whole.
    EXPECT_EQ(rounded_rect_corners_vector_path(rect, equal), rounded_rect_vector_path(rect, 4));
    // The two eights land on opposite corners, top right and bottom left, so a mix-up in the order
    // of the radii moves the points checked below.
    const float alternate[4] = {0, 8, 0, 8};
    const VectorPath path = rounded_rect_corners_vector_path(rect, alternate);
    EXPECT_TRUE(is_one_closed_run(path));
    std::vector<VectorSegment> cubics;
    for (const auto& s : path.segments)
        if (s.kind == SegmentKind::Cubic) cubics.push_back(s);
    ASSERT_EQ(cubics.size(), 4u);  // two quarter arcs of two cubics each
    // The arc begins one radius before the right edge: 10 + 50 - 8 = 52.
    EXPECT_EQ(cubics[0].from, (PointF{52, 10}));   // top-right corner arc
    // The arc ends one radius above the bottom edge: 10 + 30 - 8 = 32.
    EXPECT_EQ(cubics[3].to, (PointF{10, 32}));     // bottom-left arc ends on the left side
    EXPECT_EQ(path.segments.front().from, (PointF{10, 10}));  // sharp top-left corner
}

TEST(FlattenCubic, SplitsOnlyBeyondTheFlatnessLimit) {
    struct Case { const char* name; float offset; bool one_piece; };
    // The offset is that of both handles from the chord. The curve itself bulges three quarters as
    // far, 0.015 and 0.0375, so the limit has to fall between these two cases.
    const Case cases[] = {{"on the chord", 0.0f, true}, {"0.02 off", 0.02f, true}, {"0.05 off", 0.05f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VectorPath path;
        path.segments.push_back(
            VectorSegment::cubic({0, 0}, {3, c.offset}, {7, c.offset}, {10, 0}));
        const auto pieces = flatten_vector_path(path);
        EXPECT_EQ(pieces.size() == 1, c.one_piece);
        // Splitting must keep the curve's end points exact, or neighbouring segments would come
        // apart once flattened.
        EXPECT_EQ(pieces.front().x0, 0.0f);
        EXPECT_EQ(pieces.back().x1, 10.0f);
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].x0, pieces[i - 1].x1);  // in curve order, connected
        }
    }
    // NaN fails every ordered comparison, so a flatness test alone cannot be relied on to end the
    // splitting. The number of pieces needs a fixed ceiling.
    VectorPath wild;
    wild.segments.push_back(VectorSegment::cubic({0, 0}, {NAN, 0}, {1e30f, 1e30f}, {1, 1}));
    EXPECT_LE(flatten_vector_path(wild).size(), 4096u);
}

TEST(VectorPathBounds, TightAroundTheTrueCurve) {
    VectorPath path;
    path.segments.push_back(VectorSegment::cubic({0, 0}, {0, 100}, {100, 100}, {100, 0}));
    const auto bounds = vector_path_bounds(path);
    ASSERT_TRUE(bounds.has_value());
    // The handles reach y = 100, but the curve peaks halfway at 3/4 * 100 = 75. Bounds taken from
    // the control points would be too tall.
    EXPECT_NEAR(bounds->height, 75.0f, 1e-3);
    EXPECT_EQ(bounds->width, 100.0f);

    VectorPath fill_only;
    // Fill points count even when there are no segments, and each coordinate stands alone: the NaN
    // x is skipped while its y of 9 still sets the bottom edge, giving a height of 9 - 2 = 7.
    fill_only.fills.push_back({{5, 6}, {NAN, 9}, {8, 2}});
    EXPECT_EQ(vector_path_bounds(fill_only), (RectF{5, 2, 3, 7}));
}

TEST(PolygonHelpers, EdgesDistanceAndCrossings) {
    EXPECT_TRUE(polygon_edges(std::vector<PointF>{{0, 0}, {1, 1}}).empty());
    const std::vector<PointF> triangle{{0, 0}, {10, 0}, {0, 10}};
    const auto edges = polygon_edges(triangle);
    ASSERT_EQ(edges.size(), 3u);
    // The last edge runs from the last point back to the first, so the caller does not repeat the
    // first point.
    EXPECT_EQ(edges[2], (LineSegment{0, 10, 0, 0}));
    EXPECT_TRUE(point_in_segment_polygon({2, 2}, edges));
    EXPECT_FALSE(point_in_segment_polygon({8, 8}, edges));
    EXPECT_FALSE(point_in_segment_polygon({2, 2}, {}));
    // The only horizontal edge at y = 0 never toggles, whatever the point's height.
    const LineSegment horizontal[] = {{0, 0, 10, 0}};
    EXPECT_FALSE(point_in_segment_polygon({-1, 0}, horizontal));
    EXPECT_FALSE(point_in_segment_polygon({-1, -1}, horizontal));

    EXPECT_FLOAT_EQ(point_segment_distance({5, 3}, {0, 0}, {10, 0}), 3.0f);
    // Past the end of the segment the distance is taken to its end point: 3 across and 4 up from
    // (10, 0) gives 5.
    EXPECT_FLOAT_EQ(point_segment_distance({13, 4}, {0, 0}, {10, 0}), 5.0f);
    // A segment of zero length has no direction to project onto and is measured as a point.
    EXPECT_FLOAT_EQ(point_segment_distance({3, 4}, {0, 0}, {0, 0}), 5.0f);
}

TEST(NearestPoint, KeepsTheBetterCandidateAndItsSegment) {
    const std::vector<PointF> points{{0, 0}, {10, 0}, {10, 10}};
    const VectorPath path = vector_path_from_points(points);
    // The last argument is added to the segment's position in the path: the nearest segment is
    // number 1 here, so the reported index is 5 + 1 = 6.
    const auto nearest = nearest_point_on_vector_path(path, {12, 6}, std::nullopt, 5);
    ASSERT_TRUE(nearest.has_value());
    EXPECT_EQ(nearest->segment_index, 6u);
    EXPECT_FLOAT_EQ(nearest->distance, 2.0f);
    EXPECT_EQ(nearest->point, (PointF{10, 6}));
    // A candidate passed in survives unless the path offers something closer, so several paths can
    // be searched in turn with one running best.
    const NearestPoint better{{12, 6}, 0.0f, 0};
    EXPECT_EQ(nearest_point_on_vector_path(path, {12, 6}, better, 5)->segment_index, 0u);
}

TEST(ArcVectorPath, FullCircleStaysOnTheCircle) {
    const VectorPath circle =
        arc_vector_path({5, 5}, 10, 10, 0, 2 * std::numbers::pi_v<float>, 8);
    ASSERT_EQ(circle.segments.size(), 8u);
    // Each of the eight cubics bulges about 0.76 from its chord and is therefore split, so points
    // inside the curves are tested as well as the joints.
    for (const auto& piece : flatten_vector_path(circle)) {
        EXPECT_NEAR(std::hypot(piece.x0 - 5, piece.y0 - 5), 10.0f, 0.01f);
    }
}

}  // namespace
}  // namespace brivanta::vector
