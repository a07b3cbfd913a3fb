#include "render/spotlight.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "render/mesh_variants.hpp"

namespace brivanta::render {
namespace {

constexpr PixelRect kCanvas{0, 0, 60, 40};

BgraImage white_canvas() {
    BgraImage image = render::new_bgra_image(kCanvas);
    std::fill(image.pixels.begin(), image.pixels.end(), 255);
    return image;
}

const std::uint8_t* pixel(const BgraImage& image, std::uint32_t x, std::uint32_t y) {
    return &image.pixels[(y * image.width + x) * 4];
}

TEST(Spotlight, DimsOutsideTheHolesOnly) {
    const SpotlightHole holes[] = {{{10, 10, 20, 20}, 0, 0}};
    const auto layer = render_spotlight_holes(holes, {0xFF0000, 0, 0.5f}, kCanvas);
    ASSERT_TRUE(layer.has_value());
    EXPECT_TRUE(layer->ring_mesh.vertices.empty());
    EXPECT_TRUE(layer->ring_index.segments.empty());
    BgraImage image = white_canvas();
    paint_spotlight_layer(*layer, image, kCanvas);
    EXPECT_EQ(pixel(image, 20, 20)[0], 255);  // inside the hole
    EXPECT_EQ(pixel(image, 5, 5)[0], 128);    // half dimmed
    EXPECT_EQ(pixel(image, 5, 5)[3], 255);
}

TEST(Spotlight, CentreOnAStraightEdgeIsHalfDimmed) {
    const SpotlightHole holes[] = {{{10.5f, 10, 20, 20}, 0, 0}};
    const auto layer = render_spotlight_holes(holes, {0, 0, 1}, kCanvas);
    ASSERT_TRUE(layer.has_value());
    BgraImage image = white_canvas();
    paint_spotlight_layer(*layer, image, kCanvas);
    EXPECT_EQ(pixel(image, 10, 20)[0], 128);  // A = 0.5 at full opacity
}

TEST(Spotlight, RingAroundTheUnionOfOverlappingHoles) {
    const SpotlightHole holes[] = {{{5, 5, 20, 20}, 4, 0}, {{15, 10, 20, 20}, 0, 0}};
    const auto layer = render_spotlight_holes(holes, {0x0000FF, 900, 0}, kCanvas);
    ASSERT_TRUE(layer.has_value());
    EXPECT_EQ(layer->style.width, 512.0f);
    const auto narrow = render_spotlight_holes(holes, {0xFF0000, 2, 0}, kCanvas);
    ASSERT_TRUE(narrow.has_value());
    const auto loops = render::mesh_boundary_contours(**render::mesh_outline(narrow->ring_mesh));
    ASSERT_TRUE(loops.has_value());
    EXPECT_EQ(loops->size(), 2u);  // the outside and the inside of one ring
    BgraImage image = white_canvas();
    paint_spotlight_layer(*narrow, image, kCanvas);
    EXPECT_EQ(pixel(image, 20, 15)[2], 255);  // inside the overlap: no ring, no dimming
    EXPECT_EQ(pixel(image, 20, 15)[0], 255);
    EXPECT_EQ(pixel(image, 5, 15)[0], 0);     // on the left edge of the union: ring colour (red)
    EXPECT_EQ(pixel(image, 50, 35)[0], 255);  // opacity 0: nothing dimmed
}

TEST(Spotlight, HolesPastTheCanvasAndBadStyles) {
    const SpotlightHole past[] = {{{50, 30, 30, 30}, 0, 45}};
    const auto layer = render_spotlight_holes(past, {0, 0, 1}, kCanvas);
    ASSERT_TRUE(layer.has_value());
    for (const auto& p : layer->dim_mesh.vertices) {
        EXPECT_GE(p.x, 0.0f); EXPECT_LE(p.x, 60.0f);
        EXPECT_GE(p.y, 0.0f); EXPECT_LE(p.y, 40.0f);
    }
    const auto infinite = render_spotlight_holes(past, {0, INFINITY, 1}, kCanvas);
    ASSERT_FALSE(infinite.has_value());
    EXPECT_EQ(infinite.error().message().zh, "聚光灯样式不是有限数值");
    const SpotlightHole nan[] = {{{0, 0, 10, 10}, 0, NAN}};
    EXPECT_EQ(render_spotlight_holes(nan, {0, 0, 1}, kCanvas).error().message().zh, "聚光灯坐标不是有限数值");
    // A NaN size is not an empty hole: it is refused, not dropped without a word.
    const SpotlightHole nan_size[] = {{{0, 0, NAN, 10}, 0, 0}, {{20, 10, 10, 10}, 0, 0}};
    const auto unsized = render_spotlight_holes(nan_size, {0, 0, 1}, kCanvas);
    ASSERT_FALSE(unsized.has_value());
    EXPECT_EQ(unsized.error().message().zh, "聚光灯坐标不是有限数值");
    const SpotlightHole empty[] = {{{0, 0, 0, 10}, 0, 0}, {{20, 10, 10, 10}, 0, 0}};
    EXPECT_TRUE(render_spotlight_holes(empty, {0, 0, 1}, kCanvas).has_value());
}

TEST(ClipPolygonToRect, CutsAtTheEdges) {
    const std::vector<PointF> triangle{{-10, 5}, {20, 5}, {5, 30}};
    const auto clipped = clip_polygon_to_rect(triangle, {0, 0, 10, 10});
    for (const auto& p : clipped) {
        EXPECT_GE(p.x, 0.0f); EXPECT_LE(p.x, 10.0f);
        EXPECT_GE(p.y, 0.0f); EXPECT_LE(p.y, 10.0f);
    }
    EXPECT_GE(clipped.size(), 4u);
    EXPECT_TRUE(clip_polygon_to_rect(std::vector<PointF>{{20, 20}, {30, 20}, {25, 30}}, {0, 0, 10, 10}).empty());
}

}  // namespace
}  // namespace brivanta::render
