#include "render/spotlight.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "render/mesh_variants.hpp"
#include "render/projected_scene.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"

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

// Stored documents may carry any finite coordinate. A hole far larger than the canvas is cut to
// the canvas first: it builds quickly into a layer of canvas size, and the canvas looks as the
// uncut hole makes it (no ring or ramp along the canvas edge where the hole runs on past it).
struct HugeHoleCase {
    const char* name;
    SpotlightHole hole;
    float ring_width;
    bool band;  // rows 10 … 30 are the hole; else the hole covers the whole canvas
};
constexpr HugeHoleCase kHugeHoleCases[] = {
    {"band 2e12 long, no ring", {{-1e12f, 10, 2e12f, 20}, 0, 0}, 0, true},
    {"band 2e30 long, no ring", {{-1e30f, 10, 2e30f, 20}, 0, 0}, 0, true},
    {"band 2e30 long, ring", {{-1e30f, 10, 2e30f, 20}, 6, 0}, 4, true},
    {"turned square of 2e38", {{-1e38f, -1e38f, 2e38f, 2e38f}, 0, 45}, 4, false},
};

TEST(Spotlight, HugeFiniteHolesAreCutToTheCanvas) {
    for (const auto& c : kHugeHoleCases) {
        SCOPED_TRACE(c.name);
        const auto layer = render_spotlight_holes(std::span(&c.hole, 1), {0xFF0000, c.ring_width, 1}, kCanvas);
        ASSERT_TRUE(layer.has_value()) << layer.error().message().zh;
        const auto near = [](float v) { return std::fabs(v) < 1000.0f; };
        for (const auto* mesh : {&layer->dim_mesh, &layer->ring_mesh})
            for (const auto& p : mesh->vertices) ASSERT_TRUE(near(p.x) && near(p.y));
        for (const auto* index : {&layer->hole_index, &layer->ring_index})
            for (const auto& s : index->segments) ASSERT_TRUE(near(s.x0) && near(s.y0) && near(s.x1) && near(s.y1));
        BgraImage image = white_canvas();
        paint_spotlight_layer(*layer, image, kCanvas);
        const auto untouched = [&](std::uint32_t x, std::uint32_t y) {
            const std::uint8_t* p = pixel(image, x, y);
            return p[0] == 255 && p[1] == 255 && p[2] == 255;
        };
        if (!c.band) {
            for (std::uint32_t y = 0; y < kCanvas.height; ++y)
                for (std::uint32_t x = 0; x < kCanvas.width; ++x) ASSERT_TRUE(untouched(x, y)) << x << ", " << y;
            continue;
        }
        for (const std::uint32_t x : {0u, 30u, 59u}) {
            SCOPED_TRACE(x);
            EXPECT_TRUE(untouched(x, 20));  // inside, also at both canvas edges
            EXPECT_EQ(pixel(image, x, 3)[2], 0);   // dimmed to black above
            EXPECT_EQ(pixel(image, x, 36)[2], 0);  // and below
            const bool ring = c.ring_width > 0;
            EXPECT_EQ(pixel(image, x, 9)[2], ring ? 255 : 0);  // the ring on the band's edge, red
            EXPECT_EQ(pixel(image, x, 9)[0], 0);
        }
    }
}

// An off-centre, oblong hole turned by 30°, painted at 1× and through a 2× projection: every
// pixel well inside the turned rectangle (worked out here with plain trigonometry) is left
// alone, every pixel well outside is dimmed. A turn the wrong way, or about the wrong point,
// moves the hole.
TEST(Spotlight, TurnedOffCentreHoleLiesWhereTrigonometryPutsIt) {
    constexpr double kLeft = 8, kTop = 6, kWidth = 26, kHeight = 10, kDegrees = 30;
    annotation::AnnotationObject spot;
    spot.tool = annotation::Tool::Spotlight;
    spot.points = {{static_cast<float>(kLeft), static_cast<float>(kTop)},
                   {static_cast<float>(kLeft + kWidth), static_cast<float>(kTop + kHeight)}};
    spot.rotation = static_cast<float>(kDegrees);
    spot.style.width = 0;
    spot.style.radius = 0;
    spot.style.opacity = 1;
    render::SceneSource source;
    source.canvas = kCanvas;
    source.images.push_back({std::make_shared<const BgraImage>(white_canvas()), kCanvas});
    const auto scene = render::build_scene(nullptr, std::vector{spot}, source);
    ASSERT_TRUE(scene->failures.empty()) << scene->failures[0].second;

    // Where a canvas point lies in the hole's own frame: turned back about the hole's centre, with
    // a positive angle turning clockwise on the y-down canvas.
    const double cx = kLeft + kWidth / 2, cy = kTop + kHeight / 2;
    const double radians = kDegrees * std::numbers::pi / 180.0;
    const auto margin_inside = [&](double x, double y) {
        const double u = (x - cx) * std::cos(radians) + (y - cy) * std::sin(radians);
        const double v = -(x - cx) * std::sin(radians) + (y - cy) * std::cos(radians);
        return std::min(kWidth / 2 - std::fabs(u), kHeight / 2 - std::fabs(v));
    };
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        const OutputProjection projection{kCanvas, 0, 0, static_cast<std::uint32_t>(kCanvas.width * scale),
                                          static_cast<std::uint32_t>(kCanvas.height * scale), scale, scale};
        auto image = render::new_output_projection(projection, source.tile_set());
        ASSERT_TRUE(image.has_value());
        ASSERT_TRUE(render::render_projected_scene(*scene, *image, source, projection).has_value());
        std::size_t lit = 0, dimmed = 0;
        for (std::uint32_t j = 0; j < image->height; ++j)
            for (std::uint32_t i = 0; i < image->width; ++i) {
                const double inside = margin_inside((i + 0.5) / scale, (j + 0.5) / scale);
                const std::uint8_t value = pixel(*image, i, j)[0];
                if (inside > 1.0 / scale) {
                    EXPECT_EQ(value, 255) << i << ", " << j;
                    ++lit;
                } else if (inside < -1.0 / scale) {
                    EXPECT_EQ(value, 0) << i << ", " << j;
                    ++dimmed;
                }
            }
        EXPECT_GT(lit, 150u * scale * scale);
        EXPECT_GT(dimmed, 1500u * scale * scale);
    }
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
