#include "render/vector_paint.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/scene_build.hpp"
#include "vector/vector_path.hpp"

namespace brivanta::render {
namespace {

using core::PointF;

VectorMesh rectangle_mesh(float x0, float y0, float x1, float y1) {
    const std::vector<std::vector<PointF>> polygon{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
    return *build_polygon_fill_path(polygon);
}

int alpha_at(const BgraImage& image, std::uint32_t x, std::uint32_t y) {
    return image.pixels[(std::size_t{y} * image.width + x) * 4 + 3];
}

// The anti-aliasing the window must show: a one-device-pixel ramp centred on the true edge, at
// any zoom and window scale. The rectangle's four edges sit at different fractions of a device
// pixel, and the expected coverage of each pixel centre is worked out from the placement formula
// (device = (p / z + origin) × c) and the distance to the nearest edge, independently of the
// painter.
TEST(VectorPaint, RampCentredOnTheTrueEdgeAtAnyZoom) {
    struct Case {
        const char* what;
        VectorPlacement placement;
    };
    const Case cases[] = {
        {"1:1", {0, 0, 1, 1, 120, 100}},
        {"enlarged twice, scale 1.5, moved", {3.25f, -2.5f, 0.5f, 1.5f, 120, 100}},
        {"reduced to a third, scale 2", {17.5f, 9.75f, 3, 2, 120, 100}},
    };
    const float x0 = 10.3f, y0 = 18.2f, x1 = 30.7f, y1 = 40.9f;
    const auto mesh = rectangle_mesh(x0, y0, x1, y1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto& p = c.placement;
        const auto device_x = [&](float doc) { return (doc / p.z + p.origin_x) * p.c; };
        const auto device_y = [&](float doc) { return (doc / p.z + p.origin_y) * p.c; };
        const float left = device_x(x0), right = device_x(x1), top = device_y(y0), bottom = device_y(y1);
        BgraImage window = new_bgra_image({0, 0, p.device_width, p.device_height});
        paint_vector_path_colour(mesh_to_vector_path(mesh, p), 0x20A0F0, 1.0f, window);
        // Across the left and right edges on the middle row, and across the top and bottom edges
        // on the middle column: coverage ½ + signed distance inside, clamped.
        const auto mid_row = static_cast<std::uint32_t>((top + bottom) / 2);
        const auto mid_column = static_cast<std::uint32_t>((left + right) / 2);
        int checked = 0;
        const auto across = [&](std::uint32_t count, float low, float high, auto alpha, const char* axis) {
            for (std::uint32_t i = 0; i < count; ++i) {
                const float centre = static_cast<float>(i) + 0.5f;
                const float inside = std::min(centre - low, high - centre);
                if (std::abs(inside) > 1.5f) continue;
                EXPECT_NEAR(alpha(i), std::clamp(0.5f + inside, 0.0f, 1.0f) * 255, 1.0) << axis << " " << i;
                ++checked;
            }
        };
        across(p.device_width, left, right, [&](std::uint32_t x) { return alpha_at(window, x, mid_row); }, "column");
        across(p.device_height, top, bottom, [&](std::uint32_t y) { return alpha_at(window, mid_column, y); }, "row");
        EXPECT_GE(checked, 8);  // every edge was crossed inside the window
        // The colour keeps its own channels (straight alpha).
        const auto* inner = &window.pixels[(std::size_t{mid_row} * window.width + mid_column) * 4];
        EXPECT_EQ(inner[0], 0xF0);
        EXPECT_EQ(inner[1], 0xA0);
        EXPECT_EQ(inner[2], 0x20);
    }
}

TEST(VectorPaint, ThinStrokesAndOpacityFade) {
    // A stroke 0.25 device pixels wide, centred on a row of pixel centres, covers ½ + 0.125 there
    // and nothing a pixel away; at opacity 0.5 the colour's alpha is round(0.5 × 255) = 128.
    const auto stroke = tessellate_vector_path(vector::polyline_vector_path(std::vector<PointF>{{2, 5.5f}, {40, 5.5f}},
                                                                            false, false),
                                               {0.25f, false}, false, false);
    ASSERT_TRUE(stroke);
    BgraImage window = new_bgra_image({0, 0, 50, 12});
    const VectorPlacement one{0, 0, 1, 1, 50, 12};
    paint_vector_path_colour(mesh_to_vector_path(*stroke, one), 0xFFFFFF, 1.0f, window);
    EXPECT_NEAR(alpha_at(window, 20, 5), 0.625 * 255, 1.0);
    EXPECT_EQ(alpha_at(window, 20, 4), 0);
    EXPECT_EQ(alpha_at(window, 20, 6), 0);

    BgraImage faded = new_bgra_image({0, 0, 50, 12});
    paint_vector_path_colour(mesh_to_vector_path(rectangle_mesh(4, 2, 30, 10), one), 0xFFFFFF, 0.5f, faded);
    EXPECT_EQ(alpha_at(faded, 10, 6), 128);
    // Opacities outside 0 … 1 are clamped; a path that is none paints nothing.
    paint_vector_path_colour(mesh_to_vector_path(rectangle_mesh(4, 2, 30, 10), one), 0xFFFFFF, 7.0f, faded);
    EXPECT_EQ(alpha_at(faded, 10, 6), 255);
    paint_vector_path_colour(nullptr, 0xFFFFFF, 1.0f, faded);
    EXPECT_EQ(mesh_to_vector_path(VectorMesh{}, one), nullptr);
}

TEST(VectorPaint, CachedSlotsAreBuiltOnceAndNoneStaysNone) {
    VectorPathCache cache{.placement = {0, 0, 1, 1, 64, 64}, .entries = 3};
    const auto first = rectangle_mesh(2, 2, 10, 10), other = rectangle_mesh(20, 20, 40, 40);
    const auto built = cached_vector_path(cache, 1, 0, first, true);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(cache.slots.size(), 3u);
    // The slot answers with what it built, whatever mesh comes later; the other variant and the
    // uncached build are separate.
    EXPECT_EQ(cached_vector_path(cache, 1, 0, other, true), built);
    const auto ring = cached_vector_path(cache, 1, 1, other, true);
    ASSERT_NE(ring, nullptr);
    EXPECT_NE(ring, built);
    EXPECT_EQ(ring->box, (PixelRect{19, 19, 22, 22}));
    EXPECT_NE(cached_vector_path(cache, 1, 0, other, false), built);
    // A slot whose build gave none keeps none.
    EXPECT_EQ(cached_vector_path(cache, 2, 0, VectorMesh{}, true), nullptr);
    EXPECT_EQ(cached_vector_path(cache, 2, 0, first, true), nullptr);
}

TEST(VectorPaint, SceneVectorLayersLandWhereThePlacementPutsThem) {
    SceneSource source;
    source.canvas = {0, 0, 200, 200};
    annotation::AnnotationObject rectangle;
    rectangle.tool = annotation::Tool::Rectangle;
    rectangle.points = {{10, 10}, {30, 20}};
    rectangle.style.color = 0x3060E0;
    rectangle.style.width = 4;
    rectangle.style.opacity = 1;
    const auto scene = build_scene(nullptr, std::vector{rectangle}, source, {});
    // Canvas pixel (5, 3) at the window's top-left, two canvas pixels per logical pixel shown
    // enlarged (z = 0.5), scale factor 2: canvas p lands at device (p − (5, 3)) × 4.
    BgraImage window = new_bgra_image({0, 0, 140, 100});
    paint_scene_vector_layers(*scene, 5, 3, 0.5f, 2, window);
    // The left stroke (canvas x 8 … 12) covers device x 12 … 28; canvas y 15 is device y 48.
    EXPECT_EQ(alpha_at(window, 20, 48), 255);
    EXPECT_EQ(alpha_at(window, 10, 48), 0);
    // Inside the rectangle, clear of the stroke (canvas x 20).
    EXPECT_EQ(alpha_at(window, 60, 48), 0);
    // The right stroke (canvas x 28 … 32) covers device x 92 … 108, not mirrored to the left.
    EXPECT_EQ(alpha_at(window, 100, 48), 255);
    EXPECT_EQ(alpha_at(window, 112, 48), 0);
}

}  // namespace
}  // namespace brivanta::render
