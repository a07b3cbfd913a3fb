/*
 * Checks antialiased filling of meshes: a mesh outline is projected to output pixels, then one row
 * at a time is painted by coverage. Coverage comes from the distance between a pixel centre and
 * the nearest edge, 0.5 on the edge itself and reaching 0 or 1 half a pixel away. The tests
 * compare it with hand-worked values and with a direct measurement, and also cover holes, bad
 * input, the edge lookup and copying source pixels.
 */
#include "render/mesh_coverage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/mesh_variants.hpp"

namespace brivanta::render {
namespace {

using core::PointF;

render::VectorMesh square_mesh(float x0, float y0, float x1, float y1) {
    const std::vector<std::vector<PointF>> polygon{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
    return *render::build_polygon_fill_path(polygon);
}

// Paints the mesh in white over transparent black and returns the alpha of each pixel of `row`.
std::vector<int> painted_row(const render::VectorMesh& mesh, const OutputProjection& projection,
                             std::uint32_t row) {
    BgraImage image = render::new_bgra_image({0, 0, projection.output_width, projection.output_height});
    const PixelRect all{0, 0, image.width, image.height};
    const auto outline = project_mesh_outline(mesh, projection, all);
    // ASSERT macros return without a value and so cannot be used in a function that returns a
    // vector.
    EXPECT_TRUE(outline.has_value());
    RowScratch scratch;
    const std::uint8_t white[3] = {255, 255, 255};
    // Over transparent black at full opacity the alpha written is the coverage times 255, which
    // lets the tests read coverage straight from the image.
    coverage_span_colour({*outline, row, 0, image.width, scratch}, image, white, 1.0f);
    std::vector<int> alpha;
    for (std::uint32_t x = 0; x < image.width; ++x) alpha.push_back(image.pixels[(row * image.width + x) * 4 + 3]);
    return alpha;
}

TEST(MeshCoverage, DistanceRampCentredOnTheEdge) {
    const OutputProjection identity = OutputProjection::identity({0, 0, 30, 30});
    const auto exact = painted_row(square_mesh(10, 10, 20, 20), identity, 15);
    // The centre of pixel 9 is 9.5, half a pixel outside the edge at 10, and that of pixel 10 is
    // half a pixel inside. Edges on the pixel grid therefore stay sharp. Row 15 is far enough from
    // the top and bottom edges for the sides alone to decide.
    EXPECT_EQ(exact[9], 0);
    EXPECT_EQ(exact[10], 255);
    EXPECT_EQ(exact[19], 255);
    EXPECT_EQ(exact[20], 0);
    const auto shifted = painted_row(square_mesh(10.25f, 10, 20.25f, 20), identity, 15);
    EXPECT_EQ(shifted[9], 0);
    EXPECT_EQ(shifted[10], 191);  // 0.75 coverage
    EXPECT_EQ(shifted[20], 64);   // centre 20.5 is 0.25 outside: 0.25 coverage
    // At scale 2 the square covers output columns 20 … 39.
    const auto doubled = painted_row(square_mesh(10, 10, 20, 20), {{0, 0, 30, 30}, 0, 0, 60, 60, 2, 2}, 30);
    // Distance is measured in output pixels. In canvas units the centre of column 20 is at 10.25,
    // only 0.25 inside, which would wrongly give 0.75 coverage.
    EXPECT_EQ(doubled[19], 0);
    EXPECT_EQ(doubled[20], 255);
    EXPECT_EQ(doubled[39], 255);
    EXPECT_EQ(doubled[40], 0);
}

// Every pixel of a concave polygon with slanted edges against the ramp measured directly: the
// parity of the edges crossed left of the pixel centre, and the distance to the nearest edge.
TEST(MeshCoverage, EveryPixelMatchesTheRampMeasuredDirectly) {
    // The third point pulls the right side inwards, so some rows leave the polygon and enter it
    // again.
    const std::vector<PointF> ring{{3.3f, 4.1f}, {40.7f, 2.2f}, {22.4f, 14.9f}, {44.1f, 37.6f}, {5.2f, 30.3f}};
    const std::vector<std::vector<PointF>> polygons{ring};
    const auto mesh = render::build_polygon_fill_path(polygons);
    ASSERT_TRUE(mesh.has_value());
    // The offsets are fractions of an output pixel, so sample points miss the neat positions where
    // a half-pixel mistake could go unseen.
    const OutputProjection projection{{0, 0, 48, 40}, -0.35f, 0.6f, 96, 80, 2, 2};
    int worst = 0;
    for (std::uint32_t row = 0; row < projection.output_height; ++row) {
        const auto painted = painted_row(*mesh, projection, row);
        for (std::uint32_t x = 0; x < projection.output_width; ++x) {
            // The pixel centre in canvas coordinates, then the distance scaled to output pixels.
            const float cx = (static_cast<float>(x) + 0.5f + projection.offset_x) / 2;
            const float cy = (static_cast<float>(row) + 0.5f + projection.offset_y) / 2;
            bool inside = false;
            float nearest = 1e9f;
            for (std::size_t k = 0; k < ring.size(); ++k) {
                const PointF a = ring[k], b = ring[(k + 1) % ring.size()];
                // Comparing both ends with the same strict test counts a vertex shared by two
                // edges once, and skips horizontal edges, whose a.y equals b.y and would divide by
                // zero.
                if ((a.y > cy) != (b.y > cy) && cx < a.x + (b.x - a.x) * (cy - a.y) / (b.y - a.y)) inside = !inside;
                const float dx = b.x - a.x, dy = b.y - a.y;
                // Clamping t to 0 … 1 measures to the segment, not the endless line through it;
                // near a corner the line could be much closer.
                const float t = std::clamp(((cx - a.x) * dx + (cy - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
                nearest = std::min(nearest, std::hypot(cx - (a.x + t * dx), cy - (a.y + t * dy)) * 2);
            }
            // Beyond half a pixel the ramp is flat, so a larger distance adds nothing: 0.2 outside
            // gives 0.3, and 0.5 or more outside gives 0.
            const float d = std::min(nearest, 0.5f);
            const int expected = static_cast<int>(std::lround(std::clamp(0.5f + (inside ? d : -d), 0.0f, 1.0f) * 255));
            worst = std::max(worst, std::abs(painted[x] - expected));
        }
    }
    // One step of 255 is allowed because the two calculations may round differently.
    EXPECT_LE(worst, 1);
}

TEST(MeshCoverage, RingLeavesTheHoleEmpty) {
    // The hole's points run in the opposite direction to the outer square's. Column 15 has its
    // centre at 15.5, well within the hole, so no edge ramp reaches it.
    const std::vector<std::vector<PointF>> ring{{{0, 0}, {30, 0}, {30, 30}, {0, 30}}, {{10, 10}, {10, 20}, {20, 20}, {20, 10}}};
    const auto mesh = render::build_polygon_fill_path(ring);
    ASSERT_TRUE(mesh.has_value());
    const auto row = painted_row(*mesh, OutputProjection::identity({0, 0, 30, 30}), 15);
    EXPECT_EQ(row[5], 255);
    EXPECT_EQ(row[15], 0);
    EXPECT_EQ(row[25], 255);
}

TEST(MeshCoverage, RefusesBadEdgesAndInfiniteProjections) {
    render::VectorMesh broken = square_mesh(0, 0, 5, 5);
    // The vertex count is the first index past the end, the smallest bad value. It must be refused
    // before it is used to read a vertex.
    broken.boundary_edges.push_back({0, static_cast<std::uint32_t>(broken.vertices.size())});
    const auto bad_index = project_mesh_outline(broken, OutputProjection::identity({0, 0, 5, 5}), {0, 0, 5, 5});
    ASSERT_FALSE(bad_index.has_value());
    EXPECT_EQ(bad_index.error().message().zh, "投影网格的边索引无效");
    // 5 × 1e38 exceeds the largest float, about 3.4e38, and becomes infinite, although the scale
    // and the mesh are each finite.
    const auto huge = project_mesh_outline(square_mesh(0, 0, 5, 5), {{0, 0, 5, 5}, 0, 0, 5, 5, 1e38f, 1e38f}, {0, 0, 5, 5});
    ASSERT_FALSE(huge.has_value());
    EXPECT_EQ(huge.error().message().zh, "投影轮廓坐标不是有限数值");
}

TEST(EdgeIndex, LongDiagonalIsFoundInEveryCell) {
    // One edge crossing the whole area: if it were missing from any cell it passes through, a
    // lookup there would find no edge and report 0.
    const EdgeIndex index = EdgeIndex::build({{0, 0, 1000, 700}});
    for (float t = 0; t <= 1.0f; t += 0.013f) {
        const float x = 1000 * t, y = 700 * t;
        // 0.3 px off the edge on the outside: 0.2 coverage.
        const float nx = -0.57346234f, ny = 0.81923192f;
        // The normal is (-700, 1000) divided by the edge length 1220.66. The last argument says
        // the point is outside, so the distance is subtracted: 0.5 - 0.3 = 0.2.
        EXPECT_NEAR(index.coverage(x + 0.3f * nx, y + 0.3f * ny, false), 0.2f, 1e-3) << t;
    }
}

TEST(MeshCoverage, ImageReplaceCopiesTheSourceExactly) {
    const std::vector<std::uint8_t> source_pixel{10, 20, 30, 40};
    render::TileSet source;
    source.background = image::BgraColour{10, 20, 30, 40};
    BgraImage target = render::new_bgra_image({0, 0, 30, 30});
    // The target differs from the source in every channel, so blending with the source's alpha of
    // 40 would leave a mixture of both.
    std::fill(target.pixels.begin(), target.pixels.end(), 200);
    const auto projection = OutputProjection::identity({0, 0, 30, 30});
    const auto outline = project_mesh_outline(square_mesh(10, 10, 20, 20), projection, {0, 0, 30, 30});
    ASSERT_TRUE(outline.has_value());
    RowScratch scratch;
    // Takes the same projection as the outline, since it has to map output pixels back to the
    // source pixels they show.
    coverage_span_image_replace({*outline, 15, 0, 30, scratch}, target, projection, source, 1.0f);
    const std::uint8_t* inside = &target.pixels[(15 * 30 + 15) * 4];
    EXPECT_EQ(std::vector<std::uint8_t>(inside, inside + 4), source_pixel);
    const std::uint8_t* outside = &target.pixels[(15 * 30 + 5) * 4];
    // Pixels without coverage keep all four bytes: replacing applies within the outline, not to
    // the whole span from 0 to 30.
    EXPECT_EQ(std::vector<std::uint8_t>(outside, outside + 4), std::vector<std::uint8_t>(4, 200));
}

}  // namespace
}  // namespace brivanta::render
