/*
 * Checks the triangle meshes built from vector paths against areas, bounds and dash positions
 * worked out by hand. Test paths come from polyline, zigzag or explicit segments, go through the
 * tessellation or fill builders, and the resulting mesh is measured by mesh_area, expect_finished
 * and mesh_boundary_contours. The area sum counts overlaps twice, so it also tells a merged union
 * from stacked triangles. The later tests compare pointers rather than contents, because they
 * check that outlines and stroke chunks are reused or rebuilt at the right moments. The tests
 * share no state and can run in any order.
 */
#include "render/mesh_variants.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

namespace brivanta::render {
namespace {

using vector::VectorSegment;

// Sums the unsigned area of each index triple, so triangles that overlap are counted once per
// layer and a reversed triangle still adds area. The winding is therefore checked separately, in
// expect_finished.
double mesh_area(const VectorMesh& mesh) {
    double area = 0;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const PointF a = mesh.vertices[mesh.indices[i]], b = mesh.vertices[mesh.indices[i + 1]],
                     c = mesh.vertices[mesh.indices[i + 2]];
        area += std::abs(static_cast<double>((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x))) / 2;
    }
    return area;
}

// The invariants every finished mesh keeps.
void expect_finished(const VectorMesh& mesh) {
    ASSERT_EQ(mesh.aa_offsets.size(), mesh.vertices.size());
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const PointF p0 = mesh.vertices[mesh.indices[i]], p1 = mesh.vertices[mesh.indices[i + 1]],
                     p2 = mesh.vertices[mesh.indices[i + 2]];
        // Twice the signed area: zero-area triangles pass, but a triangle wound the other way
        // fails.
        EXPECT_GE((p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x), 0.0f);
    }
    // Storing each edge as (smaller, larger) makes 3→7 and 7→3 the same entry, so an edge listed
    // in both directions fails as surely as an exact duplicate.
    std::set<std::pair<std::uint32_t, std::uint32_t>> undirected;
    for (const auto& [a, b] : mesh.boundary_edges) EXPECT_TRUE(undirected.insert(std::minmax(a, b)).second);
    EXPECT_TRUE(std::is_sorted(mesh.boundary_edges.begin(), mesh.boundary_edges.end()));
}

VectorPath polyline(std::vector<PointF> points, bool closed = false) {
    return vector::polyline_vector_path(points, false, closed);
}

TEST(TessellateVectorPath, ZeroLengthLineIsADisc) {
    const std::vector<PointF> dot{{10, 10}};
    const auto mesh = tessellate_vector_path(vector::vector_path_from_points(dot), {6, false}, false, false);
    ASSERT_TRUE(mesh.has_value());
    expect_finished(*mesh);
    for (const PointF& p : mesh->vertices) EXPECT_LE(std::hypot(p.x - 10, p.y - 10), 3.0f + 1e-4f);
    // Within the 0.03 px flattening tolerance along the circumference.
    EXPECT_NEAR(mesh_area(*mesh), std::numbers::pi * 9, 0.03 * 2 * std::numbers::pi * 3);
    // A single contour shows that the disc has no hole or seam left in its boundary.
    const auto contours = mesh_boundary_contours(*mesh);
    ASSERT_TRUE(contours.has_value());
    EXPECT_EQ(contours->size(), 1u);
}

TEST(TessellateVectorPath, StrokesWithRoundCapsAndMinimumWidth) {
    const auto line = tessellate_vector_path(polyline({{0, 0}, {100, 0}}), {4, false}, false, false);
    ASSERT_TRUE(line.has_value());
    expect_finished(*line);
    // The body is 100 × 4 and the two half-disc caps of radius 2 add one full disc, 4π, for about
    // 412.6 in all.
    EXPECT_NEAR(mesh_area(*line), 100 * 4 + std::numbers::pi * 4, 0.5);
    const auto bounds = core::points_bounds(line->vertices);
    EXPECT_NEAR(bounds.x, -2, 0.03);  // round cap reaches width / 2 beyond the end
    EXPECT_NEAR(bounds.width, 104, 0.06);

    // The narrowest stroke is 0.01 px, and a width that is not a number counts as below it.
    for (const float width : {0.004f, NAN}) {
        SCOPED_TRACE(width);
        const auto hairline = tessellate_vector_path(polyline({{0, 0}, {10, 0}}), {width, false}, false, false);
        ASSERT_TRUE(hairline.has_value());
        // The tolerance of 0.001 is tight enough that a stroke really drawn 0.004 wide, 0.006 off,
        // would fail.
        EXPECT_NEAR(core::points_bounds(hairline->vertices).height, 0.01f, 1e-3);
    }
}

TEST(TessellateVectorPath, ClosedRunLeavesTheHoleOpen) {
    const auto square = tessellate_vector_path(polyline({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true), {2, false}, false, false);
    ASSERT_TRUE(square.has_value());
    expect_finished(*square);
    // Half the width lies on each side of the path, giving a 22 × 22 outside and an 18 × 18 hole.
    // Round joins replace four 1 × 1 outer corners with quarter discs, which removes 4 − π. The
    // result is 484 − 324 − 0.86, about 159.1.
    EXPECT_NEAR(mesh_area(*square), 22.0 * 22 - 18.0 * 18 - (4 - std::numbers::pi), 0.2);
    const auto contours = mesh_boundary_contours(*square);
    ASSERT_TRUE(contours.has_value());
    EXPECT_EQ(contours->size(), 2u);  // outer edge and hole
}

TEST(DashPolyline, EightOnSixOffAcrossCorners) {
    // The walk is 40 long, so dashes cover 0–8, 14–22 and 28–36, and the last 4 fall in a gap. The
    // corner at 10 lies in the first gap, which is why no dash contains it.
    const std::vector<LineSegment> pieces{{0, 0, 10, 0}, {10, 0, 10, 30}};
    const auto dashes = dash_polyline(pieces, 2);
    ASSERT_EQ(dashes.size(), 3u);
    EXPECT_EQ(dashes[0].front(), (PointF{0, 0}));
    EXPECT_EQ(dashes[0].back(), (PointF{8, 0}));
    // The second dash starts at 14 along the walk, on the second piece, and keeps no corner.
    EXPECT_EQ(dashes[1].front(), (PointF{10, 4}));
    EXPECT_EQ(dashes[1].back(), (PointF{10, 12}));
    // A dash running over the corner keeps the corner point.
    const std::vector<LineSegment> corner{{0, 0, 5, 0}, {5, 0, 5, 5}};
    // The walk is 10 long: the dash uses 5 up to the corner and 3 after it, and the remaining 2
    // are gap, so no second dash starts.
    const auto bent = dash_polyline(corner, 2);
    ASSERT_EQ(bent.size(), 1u);
    EXPECT_EQ(bent[0], (std::vector<PointF>{{0, 0}, {5, 0}, {5, 3}}));
}

TEST(TessellateVectorPath, DashingRulesForArrowsAndPaths) {
    // A three-segment dashed path: the dashes follow all three segments.
    const auto path = tessellate_vector_path(polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}), {2, true}, false, true);
    ASSERT_TRUE(path.has_value());
    const auto bounds = core::points_bounds(path->vertices);
    // The top and bottom segments are 100 apart and each adds half the width, 1, so 102 is reached
    // only if both carry dashes.
    EXPECT_NEAR(bounds.height, 102, 1e-2);
    // At 8 on and 6 off, about 174 of the 300 length is drawn, or 348 of the solid 600. The limit
    // of 420 leaves room for the dash ends.
    EXPECT_LT(mesh_area(*path), 300 * 2 * 0.7);  // gaps leave area out
    // A dashed arrow: shaft dashed, head wings solid.
    VectorPath arrow = polyline({{0, 0}, {100, 0}});
    arrow.segments.push_back(VectorSegment::line({80, -10}, {100, 0}));
    arrow.segments.push_back(VectorSegment::line({100, 0}, {80, 10}));
    const auto dashed = tessellate_vector_path(arrow, {2, true}, true, true);
    // The same wings without the shaft, which is segment 0, give the area that the head alone
    // contributes.
    const auto solid_head = tessellate_vector_path(
        [&] { VectorPath head; head.segments.assign(arrow.segments.begin() + 1, arrow.segments.end()); return head; }(),
        {2, false}, false, true);
    ASSERT_TRUE(dashed.has_value() && solid_head.has_value());
    const double wings = mesh_area(*solid_head);
    EXPECT_GT(mesh_area(*dashed), wings);
    // A solid shaft would add about 100 × 2 to the wings, so staying below that shows the gaps.
    EXPECT_LT(mesh_area(*dashed), wings + 100 * 2);
}

TEST(TessellateVectorPath, MergeLeavesOnlyTheUnionOutline) {
    VectorPath crossing = polyline({{0, 50}, {100, 50}});
    crossing.segments.push_back(VectorSegment::line({50, 0}, {50, 100}));
    const auto merged = tessellate_vector_path(crossing, {10, false}, false, true);
    ASSERT_TRUE(merged.has_value());
    expect_finished(*merged);
    // Each arm is 100 × 10 plus a disc of radius 5 for its caps, and the shared 10 × 10 centre is
    // taken off once: about 2057. Unmerged arms would measure about 2157.
    const double union_area = 2 * (100 * 10 + std::numbers::pi * 25) - 100;
    EXPECT_NEAR(mesh_area(*merged), union_area, 5.0);  // far from the 100 px² counted twice
    // The inner corners of the plus lie 5 from the centre on both axes, so the 4.9 limit below
    // rejects leftover crossing edges but accepts those corners.
    const auto contours = mesh_boundary_contours(*merged);
    ASSERT_TRUE(contours.has_value());
    EXPECT_EQ(contours->size(), 1u);
    // No boundary point lies inside the plus: every one is on the outline of the union.
    for (const PointF& p : contours->front()) EXPECT_FALSE(std::abs(p.x - 50) < 4.9f && std::abs(p.y - 50) < 4.9f);
}

TEST(BuildPolygonFillPath, NonZeroAndOffsets) {
    // Two points enclose nothing; that is a successful empty mesh, not an error.
    const std::vector<std::vector<PointF>> two_points{{{0, 0}, {5, 5}}};
    const auto none = build_polygon_fill_path(two_points);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());

    // Both rings run the same way, so the inner one has winding number 2 and stays filled under
    // the non-zero rule. Even-odd filling would cut it out and leave 100 − 36 = 64.
    const std::vector<std::vector<PointF>> nested{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}};
    const auto filled = build_polygon_fill_path(nested);
    ASSERT_TRUE(filled.has_value());
    expect_finished(*filled);
    EXPECT_NEAR(mesh_area(*filled), 100, 1e-3);

    const std::vector<std::vector<PointF>> square{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    const auto mesh = build_polygon_fill_path(square);
    ASSERT_TRUE(mesh.has_value());
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
        const PointF p = mesh->vertices[i], o = mesh->aa_offsets[i];
        // Moving both edges at a right-angled corner inwards by 1 moves the corner by 1 on each
        // axis: (0, 0) gets (1, 1) and (10, 10) gets (−1, −1), each √2 long.
        EXPECT_NEAR(std::hypot(o.x, o.y), std::numbers::sqrt2, 1e-5);
        EXPECT_NEAR(o.x, p.x == 0 ? 1 : -1, 1e-5);  // towards the centre
        EXPECT_NEAR(o.y, p.y == 0 ? 1 : -1, 1e-5);
    }
    const auto contours = mesh_boundary_contours(*mesh);
    ASSERT_TRUE(contours.has_value());
    ASSERT_EQ(contours->size(), 1u);
    // The closing point is not repeated, so a square gives 4 points, not 5.
    EXPECT_EQ(contours->front().size(), 4u);
}

// A coordinate that is not finite (or too large to offset) is a tessellation failure of the
// object, never a crash or an overflow inside the tessellator.
TEST(TessellateVectorPath, NonFiniteCoordinatesFailTheBuild) {
    const std::vector<PointF> dot{{10, 10}};
    struct Case { const char* name; VectorPath path; float width; };
    // A dot of NaN width must fail, although the polyline of NaN width in the hairline test
    // succeeds at 0.01. The 1e20 coordinate is finite but exceeds even a 64-bit integer, whose
    // limit is about 9.2e18.
    const Case cases[] = {
        {"dot of a width that is not a number", vector::vector_path_from_points(dot), NAN},
        {"fill polygon with a NaN corner", VectorPath{{}, {{{0, 0}, {NAN, 0}, {5, 5}, {0, 5}}}}, 2},
        {"fill polygon with an infinite corner", VectorPath{{}, {{{0, 0}, {INFINITY, 0}, {5, 5}}}}, 2},
        {"stroke of infinite width", polyline({{0, 0}, {10, 0}}), INFINITY},
        {"stroke through a NaN point", polyline({{0, 0}, {NAN, 0}, {5, 5}}), 2},
        {"stroke beyond the integer range of the offsetter", polyline({{0, 0}, {1e20f, 0}}), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(tessellate_vector_path(c.path, {c.width, false}, false, false).has_value());
    }
    // Called directly, the fill builder must refuse the NaN itself.
    const std::vector<std::vector<PointF>> rectangle{{{0, 0}, {10, 0}, {10, NAN}, {0, 10}}};
    EXPECT_FALSE(build_polygon_fill_path(rectangle).has_value());
}

TEST(MeshBoundaryContours, OpenChainIsRefused) {
    VectorMesh chain;
    chain.vertices = {{0, 0}, {1, 0}, {2, 0}};
    // Vertex 2 has no outgoing edge, so a walk from 0 can never return to its start.
    chain.boundary_edges = {{0, 1}, {1, 2}};
    const auto contours = mesh_boundary_contours(chain);
    ASSERT_FALSE(contours.has_value());
    EXPECT_EQ(contours.error().message().zh, "矢量边界未闭合");
}

TEST(StrokeMesh, OutlineRecipeIsComputedOnce) {
    const auto empty = build_stroke_mesh({}, {2, false}, false);
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->outline);
    // With no outline recipe, the result points at the argument itself, so it is valid only while
    // that mesh lives.
    EXPECT_EQ(*mesh_outline(*empty), &*empty);

    const auto mesh = build_stroke_mesh(polyline({{0, 0}, {50, 0}, {0, 1}}), {4, false}, false);
    ASSERT_TRUE(mesh.has_value() && mesh->outline);
    const auto first = mesh_outline(*mesh);
    const auto second = mesh_outline(*mesh);
    ASSERT_TRUE(first.has_value());
    // Equal pointers, not just equal contents: the second call returns the mesh made by the first.
    EXPECT_EQ(*first, *second);
    EXPECT_FALSE((*first)->outline);

    const VectorPath moved_path = polyline({{5, 5}, {55, 5}, {5, 6}});
    // Even a zero shift gives the copy its own recipe for the path passed in, so its outline
    // cannot come from the old path.
    const VectorMesh still = translate_vector_mesh(*mesh, 0, 0, moved_path);
    EXPECT_EQ(still.vertices, mesh->vertices);
    ASSERT_TRUE(still.outline);
    EXPECT_NE(still.outline, mesh->outline);
    EXPECT_EQ(still.outline->path(), moved_path);
    const VectorMesh shifted = translate_vector_mesh(*mesh, 5, 5, moved_path);
    EXPECT_EQ(shifted.vertices[0], (PointF{mesh->vertices[0].x + 5, mesh->vertices[0].y + 5}));
    // Edges hold vertex indices, which a translation leaves unchanged.
    EXPECT_EQ(shifted.boundary_edges, mesh->boundary_edges);
}

// Makes segments + 1 points, 3 apart in x, with y alternating between 0 and 2. The point whose
// index equals wobble_at is raised by 1; the default −1 matches none.
VectorPath zigzag(std::size_t segments, float wobble_at = -1) {
    std::vector<PointF> points;
    for (std::size_t i = 0; i <= segments; ++i)
        points.push_back({static_cast<float>(i) * 3, (i % 2 ? 2.0f : 0.0f) + (static_cast<float>(i) == wobble_at ? 1.0f : 0.0f)});
    return vector::vector_path_from_points(points);
}

TEST(IncrementalStrokeMesh, ReusesUnchangedChunks) {
    const StrokeStyle style{3, false};
    const auto first = build_incremental_stroke_mesh(zigzag(70), style, false, nullptr);
    ASSERT_TRUE(first.has_value());
    // Each chunk's first is the segment index where it ends, exclusive: 70 segments split into
    // 0–32, 32–64 and 64–70.
    ASSERT_EQ(first->chunks.size(), 3u);
    EXPECT_EQ(first->chunks[0].first, 32u);
    EXPECT_EQ(first->chunks[1].first, 64u);
    EXPECT_EQ(first->chunks[2].first, 70u);
    std::size_t vertices = 0;
    for (const auto& chunk : first->chunks) vertices += chunk.second->vertices.size();
    // The combined mesh is the chunks laid end to end, with no vertices shared across their joins.
    EXPECT_EQ(first->mesh.vertices.size(), vertices);

    const auto grown = build_incremental_stroke_mesh(zigzag(71), style, false, &*first);
    ASSERT_TRUE(grown.has_value());
    // The short chunk ending at 70 is kept rather than filled up, and the added segment gets a
    // chunk of its own, 70–71.
    ASSERT_EQ(grown->chunks.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(grown->chunks[i].second, first->chunks[i].second);
    EXPECT_EQ(grown->chunks[3].first, 71u);

    // Moving point 70 changes segment 69 (and a new segment 70 is added).
    const auto changed = build_incremental_stroke_mesh(zigzag(71, 70), style, false, &*first);
    ASSERT_TRUE(changed.has_value());
    // Reuse stops at the first chunk holding a changed segment. Everything from 64 on is built
    // again as one chunk, 64–71, so there are three chunks instead of four.
    ASSERT_EQ(changed->chunks.size(), 3u);
    EXPECT_EQ(changed->chunks[0].second, first->chunks[0].second);
    EXPECT_EQ(changed->chunks[1].second, first->chunks[1].second);
    EXPECT_NE(changed->chunks[2].second, first->chunks[2].second);
    EXPECT_EQ(changed->chunks[2].first, 71u);

    const auto wider = build_incremental_stroke_mesh(zigzag(70), {4, false}, false, &*first);
    ASSERT_TRUE(wider.has_value());
    // The points are identical, so the width alone must rule out reuse.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(wider->chunks[i].second, first->chunks[i].second);

    const auto dashed = build_incremental_stroke_mesh(zigzag(70), {3, true}, false, &*first);
    ASSERT_TRUE(dashed.has_value());
    // A dashed stroke is built whole: it has a mesh but leaves no chunks or style for a later call
    // to reuse.
    EXPECT_TRUE(dashed->chunks.empty());
    EXPECT_FALSE(dashed->style.has_value());
    EXPECT_FALSE(dashed->mesh.empty());
}

}  // namespace
}  // namespace brivanta::render
