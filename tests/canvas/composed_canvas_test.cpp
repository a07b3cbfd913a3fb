#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "canvas/composed_canvas.hpp"
#include "render/raster.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"

namespace brivanta::canvas {
namespace {

using annotation::AnnotationObject;
using annotation::Tool;

constexpr std::uint32_t kW = 64, kH = 40;

// A source whose every pixel differs from its neighbours, so a shifted or mirrored read shows.
render::SceneSource source(std::uint8_t alpha = 255) {
    image::BgraImage image = render::new_bgra_image({0, 0, kW, kH});
    for (std::uint32_t y = 0; y < kH; ++y)
        for (std::uint32_t x = 0; x < kW; ++x) {
            auto* p = &image.pixels[(std::size_t{y} * kW + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 3);
            p[1] = static_cast<std::uint8_t>(y * 5);
            p[2] = static_cast<std::uint8_t>(x + 2 * y);
            p[3] = alpha;
        }
    render::SceneSource s;
    s.images.push_back({std::make_shared<const image::BgraImage>(std::move(image)), {0, 0, kW, kH}});
    s.canvas = {0, 0, kW, kH};
    return s;
}

AnnotationObject box(float x, float y, std::uint32_t colour) {
    AnnotationObject o;
    o.tool = Tool::Rectangle;
    o.points = {{x, y}, {x + 21, y + 9}};
    o.style.color = colour;
    o.style.width = 3;
    return o;
}

// The window's pixel at (x, y) as premultiplied B, G, R, A.
std::array<int, 4> shown(const QImage& image, int x, int y) {
    const auto* p = image.constScanLine(y) + static_cast<std::size_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The export of the same scene, premultiplied by hand.
std::array<int, 4> expected(const image::BgraImage& rendered, std::uint32_t x, std::uint32_t y) {
    const auto* p = &rendered.pixels[(std::size_t{y} * rendered.width + x) * 4];
    const auto pre = [&](int c) { return (c * p[3] + 127) / 255; };
    return {pre(p[0]), pre(p[1]), pre(p[2]), p[3]};
}

TEST(ComposedCanvas, ShowsTheExportForOpaqueAndTranslucentSources) {
    for (const std::uint8_t alpha : {std::uint8_t{255}, std::uint8_t{128}}) {
        SCOPED_TRACE(alpha);
        const auto s = source(alpha);
        const auto scene = render::build_scene(nullptr, std::vector{box(5, 7, 0xFF2080), box(30, 20, 0x10C040)}, s);
        auto exported = render::render_region_direct(*scene, s, s.canvas);
        ASSERT_TRUE(exported);
        ComposedCanvas composed;
        const QImage& image = composed.refresh(scene, s, s.canvas);
        // Opaque pixels need no alpha channel; translucent ones are premultiplied.
        ASSERT_EQ(image.format(), alpha == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(image.width(), static_cast<int>(kW));
        ASSERT_EQ(image.height(), static_cast<int>(kH));
        for (const auto& [x, y] : {std::pair{0u, 0u}, {5u, 7u}, {26u, 16u}, {63u, 39u}, {40u, 3u}, {31u, 29u}}) {
            const auto want = expected(*exported, x, y);
            const auto got = shown(image, static_cast<int>(x), static_cast<int>(y));
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[static_cast<std::size_t>(c)], want[static_cast<std::size_t>(c)], 1) << x << "," << y;
        }
    }
}

TEST(ComposedCanvas, RendersAgainOnlyWhenLayersOrSourceChange) {
    const auto s = source();
    std::vector objects{box(5, 7, 0xFF2080), box(30, 20, 0x10C040)};
    auto scene = render::build_scene(nullptr, objects, s);
    ComposedCanvas composed;
    const auto first = composed.refresh(scene, s, s.canvas).cacheKey();

    // Rebuilt with the same objects: another scene, the same layers.
    scene = render::build_scene(scene, objects, s);
    EXPECT_EQ(composed.refresh(scene, s, s.canvas).cacheKey(), first);

    objects[1] = box(31, 20, 0x10C040);
    scene = render::build_scene(scene, objects, s);
    const auto moved = composed.refresh(scene, s, s.canvas).cacheKey();
    EXPECT_NE(moved, first);

    const auto other = source();  // the same pixels in another image
    scene = render::build_scene(scene, objects, other);
    EXPECT_NE(composed.refresh(scene, other, other.canvas).cacheKey(), moved);
}

// Frame after frame of a drawing session (one object dragged under a translucent one, another
// drawn on top, the bottom one deleted, then a new source) the composition is the export, pixel
// for pixel: the kept bottom band and the layers painted over its copy add up to the same painting.
TEST(ComposedCanvas, EveryDrawingStepShowsExactlyTheExport) {
    auto s = source();
    AnnotationObject veil = box(10, 12, 0x2040FF);
    veil.style.filled = true;
    veil.style.opacity = 0.5f;
    std::vector<std::vector<AnnotationObject>> steps;
    std::vector objects{box(5, 7, 0xFF2080), box(30, 20, 0x10C040), veil};
    steps.push_back(objects);
    for (const float dx : {1.5f, 3.25f, 7.0f}) {
        objects[1] = box(30 - dx, 20 - dx / 2, 0x10C040);
        steps.push_back(objects);
    }
    for (const float w : {4.0f, 9.5f, 15.0f}) {
        AnnotationObject stroke = box(40, 5, 0xFFFF00);
        stroke.points[1] = {40 + w, 5 + w};
        auto drawn = objects;
        drawn.push_back(stroke);
        steps.push_back(drawn);
        if (w == 15.0f) objects = drawn;
    }
    objects.erase(objects.begin());
    steps.push_back(objects);

    ComposedCanvas composed;
    render::SharedScene scene;
    for (std::size_t step = 0; step <= steps.size(); ++step) {
        SCOPED_TRACE(step);
        // The last step shows the same objects over another source.
        if (step == steps.size()) s = source(255);
        const auto& drawn = steps[std::min(step, steps.size() - 1)];
        scene = render::build_scene(scene, drawn, s);
        const auto exported = render::render_region_direct(*scene, s, s.canvas);
        ASSERT_TRUE(exported);
        const QImage& image = composed.refresh(scene, s, s.canvas);
        ASSERT_EQ(image.format(), QImage::Format_RGB32);
        int differing = 0;
        for (std::uint32_t y = 0; y < kH; ++y)
            for (std::uint32_t x = 0; x < kW; ++x) {
                const auto want = expected(*exported, x, y);
                const auto got = shown(image, static_cast<int>(x), static_cast<int>(y));
                for (std::size_t c = 0; c < 3; ++c) differing += got[c] != want[c] ? 1 : 0;
            }
        EXPECT_EQ(differing, 0);
    }
}

// An output cuts its area from the opaque composition instead of rendering it: every part of the
// composition is, byte for byte, the export of that part, with objects of every painting kind
// (strokes, an arrow, effects that sample the desktop, a multiplying highlighter, the spotlight's
// dimming) crossing the part's edges. A translucent composition offers no pixels of its own.
TEST(ComposedCanvas, EveryPartOfTheOpaqueCompositionIsThatPartsExport) {
    const auto s = source();
    const auto with = [](Tool tool, float x, float y, float w, float h) {
        AnnotationObject o = box(x, y, 0xC03070);
        o.tool = tool;
        o.points = {{x, y}, {x + w, y + h}};
        if (tool == Tool::Mosaic || tool == Tool::Blur) o.style.effect_radius = 4;
        return o;
    };
    const std::vector objects{box(2, 3, 0xFF2080),
                              with(Tool::Arrow, 8, 30, 40, -22),
                              with(Tool::Mosaic, 14, 6, 20, 14),
                              with(Tool::Blur, 36, 18, 22, 16),
                              with(Tool::HighlighterRect, 20, 24, 30, 9),
                              with(Tool::Ellipse, 44, 2, 15, 30),
                              with(Tool::Spotlight, 24, 10, 16, 12)};
    const auto scene = render::build_scene(nullptr, objects, s);
    ASSERT_TRUE(scene->failures.empty());
    for (const auto& layer : scene->layers) ASSERT_NE(render::layer_kind(layer), render::LayerKind::Empty);
    ComposedCanvas composed;
    ASSERT_FALSE(composed.refresh(scene, s, s.canvas).isNull());
    const auto pixels = composed.opaque_pixels();
    ASSERT_TRUE(pixels);
    for (const image::PixelRect part : {image::PixelRect{0, 0, kW, kH}, image::PixelRect{17, 9, 23, 17},
                                        image::PixelRect{1, 21, 50, 7}, image::PixelRect{39, 0, 25, 40}}) {
        SCOPED_TRACE(::testing::Message() << part.x << "," << part.y << " " << part.width << "x" << part.height);
        const auto exported = render::render_region_direct(*scene, s, part);
        ASSERT_TRUE(exported);
        EXPECT_EQ(render::copy_canvas_region(*pixels, s.canvas, part).pixels, exported->pixels);
    }

    const auto translucent = source(128);
    ASSERT_FALSE(composed.refresh(render::build_scene(nullptr, objects, translucent), translucent, translucent.canvas).isNull());
    EXPECT_FALSE(composed.opaque_pixels());
}

// A drawing step repaints the composition where the old and the new top object reach: for a top
// object of every painting kind growing and then moving across the others, each step's pixels are
// the export's byte for byte, and a composition an output still holds keeps its pixels.
TEST(ComposedCanvas, DrawingStepsOfEveryKindShowTheExportAndLeaveHeldFramesAlone) {
    const auto s = source();
    AnnotationObject veil = box(10, 12, 0x2040FF);
    veil.style.filled = true;
    veil.style.opacity = 0.5f;
    const std::vector base{box(5, 7, 0xFF2080), box(30, 20, 0x10C040), veil};
    for (const Tool tool : {Tool::Rectangle, Tool::Arrow, Tool::Mosaic, Tool::Blur, Tool::HighlighterRect,
                            Tool::Ellipse, Tool::Spotlight}) {
        SCOPED_TRACE(static_cast<int>(tool));
        ComposedCanvas composed;
        render::SharedScene scene;
        std::shared_ptr<const image::BgraImage> held;
        std::vector<std::uint8_t> held_pixels;
        const std::array<std::array<float, 4>, 5> steps{{{8, 4, 14, 10}, {8, 4, 25, 17}, {20, 9, 25, 17},
                                                         {37, 21, 19, 13}, {3, 26, 30, 11}}};
        for (std::size_t step = 0; step < steps.size(); ++step) {
            SCOPED_TRACE(step);
            AnnotationObject drawn = box(steps[step][0], steps[step][1], 0xE0A010);
            drawn.tool = tool;
            drawn.points[1] = {steps[step][0] + steps[step][2], steps[step][1] + steps[step][3]};
            drawn.style.effect_radius = 3;
            auto objects = base;
            objects.push_back(drawn);
            scene = render::build_scene(scene, objects, s);
            ASSERT_TRUE(scene->failures.empty());
            const auto exported = render::render_region_direct(*scene, s, s.canvas);
            ASSERT_TRUE(exported);
            ASSERT_FALSE(composed.refresh(scene, s, s.canvas).isNull());
            ASSERT_TRUE(composed.opaque_pixels());
            EXPECT_EQ(composed.opaque_pixels()->pixels, exported->pixels);
            // The third step's frame stays with its reader through the steps after it.
            if (step == 2) {
                held = composed.opaque_pixels();
                held_pixels = held->pixels;
            }
        }
        ASSERT_TRUE(held);
        EXPECT_EQ(held->pixels, held_pixels);
    }
}

// An object under others dragged step by step (under a translucent veil, with an object far away
// on top of it all): each step's pixels are the export's byte for byte, and the composition is
// repainted only where the dragged object was or is, never where the layers above it alone lie.
TEST(ComposedCanvas, DraggingAnObjectUnderOthersRepaintsOnlyWhereItReaches) {
    const auto s = source();
    AnnotationObject veil = box(14, 10, 0x2040FF);
    veil.style.filled = true;
    veil.style.opacity = 0.5f;
    const AnnotationObject far_top = box(40, 28, 0x10C040);
    ComposedCanvas composed;
    render::SharedScene scene;
    // The dragged object's corner, step by step: a diagonal, then back left across the veil.
    const std::array<std::pair<float, float>, 5> steps{{{6, 5}, {7.5f, 6}, {11, 9.25f}, {4, 13}, {2, 3}}};
    std::optional<std::pair<float, float>> before;
    for (std::size_t step = 0; step < steps.size(); ++step) {
        SCOPED_TRACE(step);
        const auto [x, y] = steps[step];
        const std::vector objects{box(3, 30, 0xFF2080), box(x, y, 0xE0A010), veil, far_top};
        scene = render::build_scene(scene, objects, s);
        const auto exported = render::render_region_direct(*scene, s, s.canvas);
        ASSERT_TRUE(exported);
        ASSERT_FALSE(composed.refresh(scene, s, s.canvas).isNull());
        ASSERT_TRUE(composed.opaque_pixels());
        EXPECT_EQ(composed.opaque_pixels()->pixels, exported->pixels);
        // From the third step on, the composition is repainted in place: the dragged box's old
        // and new outlines (21 × 9 plus the half width and a pixel round them) bound the change.
        if (step >= 2) {
            ASSERT_TRUE(composed.last_change());
            const auto& change = *composed.last_change();
            const float left = std::min(x, before->first) - 2.5f, top = std::min(y, before->second) - 2.5f;
            const float right = std::max(x, before->first) + 23.5f, bottom = std::max(y, before->second) + 11.5f;
            EXPECT_GE(static_cast<float>(change.x), std::floor(left));
            EXPECT_GE(static_cast<float>(change.y), std::floor(top));
            EXPECT_LE(static_cast<float>(change.x + change.width), std::ceil(right));
            EXPECT_LE(static_cast<float>(change.y + change.height), std::ceil(bottom));
            // The far top object, drawn from x 40 and y 28 on, lies outside it.
            EXPECT_LT(change.x + change.width, 40u - 2u);
        }
        before = steps[step];
    }
}

TEST(ComposedCanvas, NothingWithoutLayers) {
    const auto s = source();
    ComposedCanvas composed;
    EXPECT_FALSE(composed.refresh(render::build_scene(nullptr, std::vector{box(5, 7, 0xFF2080)}, s), s, s.canvas).isNull());
    EXPECT_TRUE(composed.refresh(render::build_scene(nullptr, std::vector<AnnotationObject>{}, s), s, s.canvas).isNull());
    EXPECT_TRUE(composed.refresh(nullptr, s, s.canvas).isNull());
}

}  // namespace
}  // namespace brivanta::canvas
