/*
 * Compares the layered painting used while an object is dragged with the direct render used for
 * export. A synthetic source and a list of annotation objects become a scene, the painter turns it
 * into placed images, and those are blended over the source for the comparison. The drag test
 * keeps one painter and builds each scene from the one before, because reuse shows only across
 * successive refreshes. Image ids then tell a replayed band from a newly painted one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "canvas/scene_layer.hpp"
#include "render/raster.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"

namespace brivanta::canvas {
namespace {

using annotation::AnnotationObject;
using annotation::Tool;

constexpr std::uint32_t kW = 120, kH = 90;

render::SceneSource source() {
    image::BgraImage image = render::new_bgra_image({0, 0, kW, kH});
    for (std::uint32_t y = 0; y < kH; ++y)
        for (std::uint32_t x = 0; x < kW; ++x) {
            auto* p = &image.pixels[(std::size_t{y} * kW + x) * 4];
            // The largest values are 119 × 2 = 238 here and 89 × 2 = 178 below, so both gradients
            // fit a byte; a canvas wider than 128 would wrap.
            p[0] = static_cast<std::uint8_t>(x * 2);
            p[1] = static_cast<std::uint8_t>(y * 2);
            p[2] = 90;
            p[3] = 255;
        }
    render::SceneSource s;
    s.images.push_back({std::make_shared<const image::BgraImage>(std::move(image)), {0, 0, kW, kH}});
    s.canvas = {0, 0, kW, kH};
    return s;
}

AnnotationObject rect(float x, float y, std::uint32_t colour, Tool tool = Tool::Rectangle) {
    AnnotationObject o;
    o.tool = tool;
    o.points = {{x, y}, {x + 30, y + 20}};
    o.style.color = colour;
    o.style.width = 3;
    return o;
}

// The canvas as the window composes it: the source, then each image over it.
image::BgraImage composed(const render::SceneSource& s, const std::vector<PlacedImage>& images) {
    image::BgraImage out = *s.images[0].image;
    for (const auto& placed : images) {
        const auto& layer = *placed.image.frame(0);
        // One index serves both images, so each layer must be as large as the canvas; no placement
        // offset is applied.
        for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
            const auto* p = &layer.pixels[i];
            render::blend_bgra_pixel(&out.pixels[i], p[0], p[1], p[2], static_cast<float>(p[3]) / 255.0f);
        }
    }
    return out;
}

int worst_difference(const image::BgraImage& a, const image::BgraImage& b) {
    int worst = 0;
    // The bytes are subtracted as int, so a negative difference does not wrap. Both images must
    // have the same size.
    for (std::size_t i = 0; i < a.pixels.size(); ++i) worst = std::max(worst, std::abs(a.pixels[i] - b.pixels[i]));
    return worst;
}

TEST(SceneLayerPainter, DraggingOneObjectRepaintsOnlyItsLayerAndMatchesTheExport) {
    const auto s = source();
    // The effect lies below the dragged object: effects above a dragged object are built anew at
    // every step, and would join the live range.
    std::vector<AnnotationObject> objects{rect(40, 30, 0, Tool::Mosaic)};
    for (int i = 0; i < 6; ++i) objects.push_back(rect(static_cast<float>(5 + i * 12), static_cast<float>(4 + i * 9),
                                                      0x203040u * static_cast<std::uint32_t>(i + 1)));
    auto scene = render::build_scene(nullptr, objects, s);
    SceneLayerPainter painter;
    ASSERT_TRUE(painter.refresh(scene, kW, kH));
    auto steady = painter.refresh(render::build_scene(scene, objects, s), kW, kH);
    ASSERT_TRUE(steady);

    std::vector<std::uint64_t> bottom_and_top;
    for (int step = 1; step <= 3; ++step) {
        const float dx = 7.0f * static_cast<float>(step);
        objects[3].points = {{20 + dx, 30}, {50 + dx, 50}};
        // Object 3 has the mosaic and two rectangles below it and three rectangles above, which
        // become the two bands around the live layer.
        scene = render::build_scene(scene, objects, s, {.moving = {3}});
        auto shown = painter.refresh(scene, kW, kH);
        ASSERT_TRUE(shown) << shown.error().message().zh;
        auto exported = render::render_region_direct(*scene, s, s.canvas);
        ASSERT_TRUE(exported);
        // Blending 8-bit layers one after another rounds at each step, so the result may differ
        // from the direct render by up to 2 levels.
        EXPECT_LE(worst_difference(composed(s, *shown), *exported), 2) << "step " << step;
        ASSERT_EQ(shown->size(), 3u);  // bottom band, the dragged layer, top band
        // Step 1 is the first refresh with a moving object, and no band ids have been recorded yet
        // to compare with.
        if (step >= 2) {
            // From the second step on both bands are replayed: only the middle image is new.
            EXPECT_EQ((*shown)[0].image.id(), bottom_and_top.at(0));
            EXPECT_EQ((*shown)[2].image.id(), bottom_and_top.at(1));
        }
        bottom_and_top = {(*shown)[0].image.id(), (*shown)[2].image.id()};
    }
}

TEST(SceneLayerPainter, WithoutBandsEveryLayerIsLiveAndFailuresReachTheCaller) {
    const auto s = source();
    const std::vector objects{rect(5, 5, 0xFF0000), rect(50, 40, 0x00FF00)};
    const auto scene = render::build_scene(nullptr, objects, s);
    SceneLayerPainter painter;
    // With bands off there is no split around a moving object, so both rectangles arrive in a
    // single image.
    painter.set_band_caching(false);
    auto shown = painter.refresh(scene, kW, kH);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->size(), 1u);
    EXPECT_LE(worst_difference(composed(s, *shown), *render::render_region_direct(*scene, s, s.canvas)), 2);

    // Working on a copy leaves the good scene as it was. One failure message is enough for refresh
    // to return an error with that text instead of images.
    auto broken = std::make_shared<render::Scene>(*scene);
    broken->failure_messages.push_back("对象失败");
    const auto refused = painter.refresh(broken, kW, kH);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "对象失败");
}

}  // namespace
}  // namespace brivanta::canvas
