/*
 * Checks that the reported reach of a layer really bounds the pixels its painting changes. Each
 * tool's object is built into a one-layer scene, painted over a copy of a patterned image, and the
 * result is compared with the untouched original. Pixels changed outside the reach would be left
 * stale by a repaint limited to it. A second test covers clipping, empty results and the union of
 * rectangles with small numbers.
 */
#include "render/layer_reach.hpp"

#include <gtest/gtest.h>

#include "render/raster.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"

namespace brivanta::render {
namespace {

using annotation::Tool;

// Shared by the image, the canvas and the pixel indexing, which relies on rows being exactly kW ×
// 4 bytes long.
constexpr std::uint32_t kW = 120, kH = 80;

// Every pixel differs from its neighbours, so an effect that samples the source changes pixels.
SceneSource source() {
    BgraImage image = new_bgra_image({0, 0, kW, kH});
    for (std::uint32_t y = 0; y < kH; ++y)
        for (std::uint32_t x = 0; x < kW; ++x) {
            auto* p = &image.pixels[(std::size_t{y} * kW + x) * 4];
            // The casts wrap modulo 256 on purpose of the pattern: only differences between pixels
            // matter, not a smooth gradient. A flat image would hide blur and mosaic, since
            // averaging equal colours changes nothing.
            p[0] = static_cast<std::uint8_t>(x * 7 + y);
            p[1] = static_cast<std::uint8_t>(y * 11);
            p[2] = static_cast<std::uint8_t>((x ^ y) * 3);
            p[3] = 255;
        }
    SceneSource s;
    s.images.push_back({std::make_shared<const BgraImage>(std::move(image)), {0, 0, kW, kH}});
    s.canvas = {0, 0, kW, kH};
    return s;
}

// Right and bottom edges are exclusive, so a rectangle at x 10 with width 5 holds columns 10 to
// 14.
bool inside(const PixelRect& r, std::uint32_t x, std::uint32_t y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

TEST(LayerReach, PaintingALayerChangesNoPixelOutsideItsReach) {
    struct Case {
        Tool tool;
        std::vector<annotation::Point> points;
        float rotation;
        // Whether the reach must be smaller than the canvas. Only the spotlight is expected to
        // reach all of it.
        bool bounded;
    };
    const std::vector<Case> cases{
        {Tool::Rectangle, {{20, 15}, {61, 38}}, 0, true},
        {Tool::Rectangle, {{30, 20}, {75, 41}}, 0.6f, true},
        {Tool::Ellipse, {{50, 30}, {97, 71}}, 0, true},
        {Tool::Arrow, {{10, 70}, {83, 12}}, 0, true},
        {Tool::Pen, {{12, 9}, {30, 25}, {47, 14}, {66, 40}}, 0, true},
        {Tool::Polyline, {{90, 5}, {70, 30}, {105, 60}}, 0, true},
        {Tool::Highlighter, {{15, 50}, {60, 56}, {90, 47}}, 0, true},
        {Tool::HighlighterRect, {{33, 44}, {70, 57}}, 0, true},
        {Tool::Mosaic, {{25, 12}, {58, 40}}, 0, true},
        {Tool::Blur, {{60, 22}, {101, 63}}, 0, true},
        {Tool::MosaicBrush, {{20, 60}, {45, 52}, {80, 66}}, 0, true},
        {Tool::BlurBrush, {{70, 10}, {95, 30}}, 0, true},
        {Tool::Spotlight, {{40, 20}, {70, 50}}, 0, false},
    };
    const auto s = source();
    // Stays valid because the source keeps the shared image alive; painting goes to a copy, so
    // this remains the reference.
    const auto& ground = *s.images.front().image;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tool));
        AnnotationObject object;
        object.tool = c.tool;
        object.points = c.points;
        object.rotation = c.rotation;
        object.style.color = 0x30C0F0;
        object.style.width = 5;
        object.style.effect_radius = 4;
        const auto scene = build_scene(nullptr, std::vector{object}, s);
        // A layer that failed to build would paint nothing and say nothing about its reach, so
        // failures stop the test here.
        ASSERT_TRUE(scene->failures.empty());
        ASSERT_EQ(scene->layers.size(), 1u);
        const auto reach = scene_layer_reach(scene->layers.front(), s.canvas);
        ASSERT_TRUE(reach);
        // Without this, a reach that answered the whole canvas for every tool would pass the
        // outside count below.
        EXPECT_EQ(*reach != s.canvas, c.bounded);
        auto painted = ground;
        ASSERT_TRUE(paint_scene_into_image(*scene, painted, s.canvas));
        int changed = 0, outside = 0;
        for (std::uint32_t y = 0; y < kH; ++y)
            for (std::uint32_t x = 0; x < kW; ++x) {
                const std::size_t at = (std::size_t{y} * kW + x) * 4;
                // Any of the four bytes differing counts as a change, alpha included. A pixel
                // repainted with its old value does not count.
                if (std::equal(&painted.pixels[at], &painted.pixels[at] + 4, &ground.pixels[at])) continue;
                ++changed;
                if (!inside(*reach, x, y)) ++outside;
            }
        // Guards against an empty proof: with nothing painted, the count outside would be 0 as
        // well.
        EXPECT_GT(changed, 0);
        EXPECT_EQ(outside, 0);
    }
}

TEST(LayerReach, ReachIsClippedToTheCanvasAndEmptyForNothing) {
    const PixelRect canvas{10, 5, 50, 40};
    EXPECT_FALSE(scene_layer_reach(EmptyLayer{}, canvas));
    const auto image = std::make_shared<const BgraImage>(new_bgra_image({0, 0, 30, 20}));
    // The canvas ends at x 60 and y 45, so an image over 40 to 70 and 30 to 50 keeps 20 columns
    // and 15 rows. The next image starts at x 70, past the right edge, and has no reach at all.
    EXPECT_EQ(scene_layer_reach(ImageLayer{{{40, 30, 30, 20}, image}}, canvas), (PixelRect{40, 30, 20, 15}));
    EXPECT_FALSE(scene_layer_reach(ImageLayer{{{70, 0, 30, 20}, image}}, canvas));
    // Columns 3 to 6 and 1 to 3 unite to 1 to 6; the second rectangle's rows 2 to 21 already
    // contain rows 9 and 10.
    EXPECT_EQ(unite_pixel_rects({3, 9, 4, 2}, {1, 2, 3, 20}), (PixelRect{1, 2, 6, 20}));
}

}  // namespace
}  // namespace brivanta::render
