/*
 * Builds scenes from annotation objects and checks both the layers chosen and the pixels painted.
 * A build takes the previous scene, the objects and the source, and reuses earlier layers, moved
 * meshes, stroke chunks and the region cache where it can, so much of the testing asks whether
 * reuse changes the result. Effects sample what lies beneath them, which makes them depend on
 * earlier objects and on failures there. Reuse needs the same source images to be passed again,
 * since an equal copy counts as new.
 */
#include "render/scene_build.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "render/scene_paint.hpp"

namespace brivanta::render {
namespace {

using annotation::Tool;

// Defaults to a red stroke 4 wide; tests override the style fields they depend on.
AnnotationObject make(Tool tool, std::vector<annotation::Point> points, float rotation = 0.0f) {
    AnnotationObject object;
    object.tool = tool;
    object.points = std::move(points);
    object.style.color = 0xFF0000;
    object.style.width = 4;
    object.rotation = rotation;
    return object;
}

// A 200 × 100 opaque grey canvas with a white square at (40, 20)-(80, 60).
SceneSource grey_source() {
    BgraImage image = render::new_bgra_image({0, 0, 200, 100});
    for (std::uint32_t y = 0; y < 100; ++y)
        for (std::uint32_t x = 0; x < 200; ++x) {
            std::uint8_t* p = &image.pixels[(y * 200 + x) * 4];
            const std::uint8_t v = (x >= 40 && x < 80 && y >= 20 && y < 60) ? 255 : 100;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    SceneSource source;
    // Each call creates a new shared image, so two results hold equal pixels but are different
    // sources to a build.
    source.images.push_back({std::make_shared<const BgraImage>(std::move(image)), {0, 0, 200, 100}});
    source.canvas = {0, 0, 200, 100};
    return source;
}

BgraImage paint_all(const Scene& scene, const SceneSource& source) {
    // Goes straight to the painter without the region cache. A failure is recorded with its
    // message and an empty image returned.
    auto image = render_region_direct(scene, source, source.canvas);
    EXPECT_TRUE(image.has_value()) << (image ? "" : image.error().message().zh);
    return image ? std::move(*image) : BgraImage{};
}

// The pointer refers into the image's own bytes, so the image must outlive its use.
const std::uint8_t* at(const BgraImage& image, std::uint32_t x, std::uint32_t y) {
    return &image.pixels[(y * image.width + x) * 4];
}

TEST(BuildScene, OneLayerPerObjectByTool) {
    const SceneSource source = grey_source();
    AnnotationObject spot1 = make(Tool::Spotlight, {{10, 10}, {30, 30}});
    AnnotationObject spot2 = make(Tool::Spotlight, {{100, 10}, {130, 30}});
    AnnotationObject mark = make(Tool::Watermark, {{0, 0}, {10, 10}});
    mark.text = "   ";
    const std::vector<AnnotationObject> objects{
        make(Tool::Rectangle, {{10, 10}, {50, 40}}), make(Tool::Mosaic, {{5, 5}, {37, 21}}),
        make(Tool::Mosaic, {{5, 5}, {37, 21}}, 1.0f), spot1, spot2, mark, make(Tool::Arrow, {{0, 0}, {100, 50}})};
    const SharedScene scene = build_scene(nullptr, objects, source);
    ASSERT_EQ(scene->layers.size(), objects.size());
    // Layers line up with objects by index, so an object with nothing to draw still takes an Empty
    // place. The upright mosaic becomes cells, but a turn of one degree needs a per-pixel image.
    // Both spotlights share the layer at the first one's index, leaving the second Empty, as does
    // a watermark of blanks.
    const LayerKind want[] = {LayerKind::Vector, LayerKind::MosaicCells, LayerKind::Image, LayerKind::SpotlightLayer,
                              LayerKind::Empty, LayerKind::Empty, LayerKind::Vector};
    for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(layer_kind(scene->layers[i]), want[i]) << i;
    EXPECT_TRUE(scene->failures.empty());
}

TEST(BuildScene, FailuresEmptyLaterSamplingButNotVectors) {
    const SceneSource source = grey_source();
    AnnotationObject broken = make(Tool::Spotlight, {{10, 10}, {50, 30}});
    // An infinite width makes the spotlight impossible to build, which provides the one recorded
    // failure.
    broken.style.width = INFINITY;
    const std::vector<AnnotationObject> objects{broken, make(Tool::Mosaic, {{5, 5}, {37, 21}}),
                                                make(Tool::Rectangle, {{10, 10}, {50, 40}})};
    const SharedScene scene = build_scene(nullptr, objects, source);
    ASSERT_EQ(scene->layers.size(), 3u);
    // The mosaic is emptied because it would sample pixels affected by the failed spotlight, yet
    // it adds no failure of its own. The rectangle does not sample and is still built.
    EXPECT_EQ(scene->failures.size(), 1u);
    EXPECT_EQ(layer_kind(scene->layers[1]), LayerKind::Empty);
    EXPECT_EQ(layer_kind(scene->layers[2]), LayerKind::Vector);
    BgraImage target = render::new_bgra_image(source.canvas);
    // A scene with a failure refuses to paint and reports the recorded message, even though its
    // rectangle could be drawn.
    const auto painted = paint_scene_into_image(*scene, target, source.canvas);
    ASSERT_FALSE(painted.has_value());
    EXPECT_EQ(painted.error().message().zh, scene->failures[0].second);
    const auto expected = paint_scene_expect(*scene, target, source.canvas);
    ASSERT_FALSE(expected.has_value());  // an error to report, not the end of the program
    EXPECT_NE(expected.error().message().zh.find("验收场景合成失败"), std::string::npos);
}

TEST(BuildScene, AppendingReusesEveryEarlierLayer) {
    const SceneSource source = grey_source();
    std::vector<AnnotationObject> objects{make(Tool::Rectangle, {{10, 10}, {50, 40}}), make(Tool::Mosaic, {{5, 5}, {37, 21}}),
                                          make(Tool::Pen, {{0, 0}, {20, 5}, {40, 0}})};
    const SharedScene first = build_scene(nullptr, objects, source);
    objects.push_back(make(Tool::Ellipse, {{60, 10}, {90, 40}}));
    // The previous scene, with the same source, is what allows the first three layers to be
    // carried over; the new object lies above them and cannot alter what they sampled.
    const SharedScene second = build_scene(first, objects, source);
    ASSERT_EQ(second->layers.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(scene_layer_equals(first->layers[i], second->layers[i])) << i;
    EXPECT_EQ(second->region_cache, first->region_cache);
    // A new source starts from nothing.
    const SharedScene fresh = build_scene(second, objects, grey_source());
    // The pixels are the same but the image object is new, and that alone must drop the layers and
    // the cache.
    EXPECT_FALSE(scene_layer_equals(fresh->layers[0], second->layers[0]));
    EXPECT_NE(fresh->region_cache, second->region_cache);
}

TEST(BuildScene, DraggedVectorsAreTranslatedNotRebuilt) {
    const SceneSource source = grey_source();
    std::vector<AnnotationObject> objects{make(Tool::Rectangle, {{10, 10}, {50, 40}})};
    const SharedScene first = build_scene(nullptr, objects, source);
    objects[0] = make(Tool::Rectangle, {{15, 12}, {55, 42}});
    BuildOptions moving;
    // Lists objects by index, here the rectangle, which has moved by (5, 2) since the first build.
    moving.moving = {0};
    const SharedScene dragged = build_scene(first, objects, source, moving);
    const auto& before = std::get<VectorLayer>(first->layers[0]);
    const auto& after = std::get<VectorLayer>(dragged->layers[0]);
    // Translation changes vertex positions only, so the triangle indices stay as they were.
    EXPECT_EQ(after.mesh->indices, before.mesh->indices);
    EXPECT_EQ(after.mesh->vertices[0].x, before.mesh->vertices[0].x + 5);
    ASSERT_EQ(dragged->moved.size(), 1u);
    // The next drag step translates again from the cached entry; the drop rebuilds.
    objects[0] = make(Tool::Rectangle, {{20, 12}, {60, 42}});
    const SharedScene again = build_scene(dragged, objects, source, moving);
    // The corner went from 10 to 15 to 20, so the offset from the first mesh is 10 in total.
    EXPECT_EQ(std::get<VectorLayer>(again->layers[0]).mesh->vertices[0].x, before.mesh->vertices[0].x + 10);
}

// Effects over a dragged rectangle sample it again at every step, and what they show is exactly
// what a build from nothing shows.
TEST(BuildScene, EffectsOverADraggedVectorMatchAFreshBuild) {
    // A busy pattern, so that any blur or mosaic sampled from the wrong pixels shows.
    BgraImage busy = render::new_bgra_image({0, 0, 200, 100});
    // Every fourth byte is alpha and stays opaque; the others follow an uneven sequence below 251.
    for (std::size_t i = 0; i < busy.pixels.size(); ++i)
        busy.pixels[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(i * 37 % 251);
    SceneSource source = grey_source();
    source.images[0].image = std::make_shared<const BgraImage>(std::move(busy));
    // The list covers upright and rotated effects as well as a brush, so that the different ways
    // of sampling all have to notice the moving rectangle underneath.
    std::vector<AnnotationObject> objects{make(Tool::Rectangle, {{30, 15}, {70, 45}}),
                                          make(Tool::Blur, {{20, 10}, {90, 70}}),
                                          make(Tool::Mosaic, {{60, 30}, {120, 80}}),
                                          make(Tool::Mosaic, {{5, 5}, {60, 50}}, 20.0f),
                                          make(Tool::BlurBrush, {{10, 60}, {80, 20}, {150, 50}}),
                                          make(Tool::Blur, {{40, 25}, {75, 55}}, 35.0f)};
    for (auto& o : objects) o.style.block_size = 9;
    SharedScene scene = build_scene(nullptr, objects, source);
    BuildOptions moving;
    moving.moving = {0};
    // Steps add up: the rectangle's left side goes from 30 to 33, 40 and then 28. A third of each
    // step is applied to y, which makes some positions fractional.
    for (const float step : {3.0f, 7.0f, -12.0f}) {
        SCOPED_TRACE(step);
        for (auto& p : objects[0].points) p.x += step, p.y += step / 3;
        const SharedScene dragged = build_scene(scene, objects, source, moving);
        // A layer equal to the last step's would mean that the effect still shows the rectangle's
        // old position.
        for (std::size_t i = 1; i < objects.size(); ++i) EXPECT_FALSE(scene_layer_equals(dragged->layers[i], scene->layers[i])) << i;
        EXPECT_EQ(paint_all(*dragged, source).pixels, paint_all(*build_scene(nullptr, objects, source), source).pixels);
        // The next step builds on this dragged scene and not on the first, so an error carried
        // from step to step would appear in the pixels.
        scene = dragged;
    }
}

TEST(ScenePaint, MosaicCellsAndVectorsPaint) {
    const SceneSource source = grey_source();
    AnnotationObject mosaic = make(Tool::Mosaic, {{32, 16}, {64, 32}});
    mosaic.style.block_size = 16;
    const std::vector<AnnotationObject> objects{mosaic, make(Tool::Rectangle, {{100, 20}, {140, 60}})};
    const SharedScene scene = build_scene(nullptr, objects, source);
    const BgraImage image = paint_all(*scene, source);
    // Cell (32, 16)-(48, 32): 8 × 12 of its pixels are white, the rest grey.
    const int mean = (8 * 12 * 255 + (256 - 96) * 100) / 256;
    // The sum is 96 × 255 + 160 × 100 = 40480, and 40480 / 256 = 158.125 truncates to 158.
    EXPECT_EQ(at(image, 33, 17)[0], mean);
    EXPECT_EQ(at(image, 33, 17)[3], 255);
    EXPECT_EQ(at(image, 120, 40)[0], 100);  // inside the unfilled rectangle: untouched
    EXPECT_EQ(at(image, 100, 40)[2], 255);  // on its left edge: red
    EXPECT_EQ(at(image, 100, 40)[0], 0);
}

TEST(ScenePaint, TargetMustMatchItsRectangle) {
    const SceneSource source = grey_source();
    const SharedScene scene = build_scene(nullptr, std::vector<AnnotationObject>{}, source);
    // Image and rectangle agree here, so it is the zero width that gets refused. The second call
    // differs by one row, 10 against 11, and gets the same message.
    BgraImage empty = render::new_bgra_image({0, 0, 0, 10});
    EXPECT_EQ(paint_scene_into_image(*scene, empty, {0, 0, 0, 10}).error().message().zh, "场景合成范围与目标图片不一致");
    BgraImage small = render::new_bgra_image({0, 0, 10, 10});
    EXPECT_EQ(paint_scene_into_image(*scene, small, {0, 0, 10, 11}).error().message().zh, "场景合成范围与目标图片不一致");
}

TEST(RenderSceneRegion, CacheServesIdenticalPixels) {
    const SceneSource source = grey_source();
    const std::vector<AnnotationObject> objects{make(Tool::Arrow, {{0, 0}, {190, 90}}), make(Tool::Pen, {{5, 80}, {150, 10}})};
    const SharedScene scene = build_scene(nullptr, objects, source);
    // Lies wholly inside the 200 × 100 canvas, which the cache requires.
    const PixelRect rect{30, 10, 150, 70};
    const auto direct = render_region_direct(*scene, source, rect);
    ASSERT_TRUE(direct.has_value());
    // Repeating the same request lets later rounds draw on tiles kept from earlier ones, and each
    // must equal the uncached render.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const auto cached = render_scene_region(*scene, source, rect);
        ASSERT_TRUE(cached.has_value());
        EXPECT_EQ(cached->pixels, direct->pixels);
    }
    ASSERT_EQ(scene->region_cache->entries.size(), 1u);
    EXPECT_FALSE(scene->region_cache->entries[0].tiles.empty());
    // Outside the canvas: direct, never cached.
    const std::size_t tiles = scene->region_cache->entries[0].tiles.size();
    // This rectangle reaches x 250 and y 150, past the canvas. It still renders, but the stored
    // tile count must not change.
    EXPECT_TRUE(render_scene_region(*scene, source, {150, 50, 100, 100}).has_value());
    EXPECT_EQ(scene->region_cache->entries[0].tiles.size(), tiles);
}

}  // namespace
}  // namespace brivanta::render

namespace brivanta::render {
namespace {

TEST(BuildScene, MultiplyHighlighterDarkensTheBareSource) {
    // A red source; a blue rectangle between it and the marker does not change what the marker
    // multiplies: the bare source.
    BgraImage red = render::new_bgra_image({0, 0, 60, 30});
    for (std::size_t i = 0; i < red.pixels.size(); i += 4) {
        red.pixels[i + 2] = 255;
        red.pixels[i + 3] = 255;
    }
    SceneSource source;
    source.canvas = {0, 0, 60, 30};
    source.images.push_back({std::make_shared<const BgraImage>(std::move(red)), source.canvas});
    AnnotationObject box;
    box.tool = annotation::Tool::Rectangle;
    box.points = {{5, 5}, {55, 25}};
    // The box is filled so that it covers the pixel checked later; an outline would leave the
    // source visible there.
    box.style.filled = true;
    box.style.color = 0x0000FF;
    AnnotationObject marker;
    marker.tool = annotation::Tool::Highlighter;
    marker.points = {{0, 15}, {60, 15}};
    marker.style.width = 8;
    marker.style.color = 0x80FF00;
    marker.style.highlighter_blend = annotation::HighlighterBlend::Multiply;
    const SharedScene scene = build_scene(nullptr, std::vector{box, marker}, source);
    ASSERT_EQ(layer_kind(scene->layers[1]), LayerKind::MultiplyHighlight);
    const auto image = render_region_direct(*scene, source, source.canvas);
    ASSERT_TRUE(image.has_value());
    const std::uint8_t* p = &image->pixels[(15 * 60 + 30) * 4];
    // The pixel (30, 15) lies under both the box and the marker. Multiplying the blue box by
    // 0x80FF00 would give black, so a red of 128 shows that the source was used.
    EXPECT_EQ(std::vector<std::uint8_t>(p, p + 4), (std::vector<std::uint8_t>{0, 0, 128, 255}));  // red × 0x80
}

TEST(BuildScene, LiveStrokeKeepsItsChunkCache) {
    const SceneSource source = grey_source();
    std::vector<annotation::Point> points;
    // The points zigzag between y 10 and 14, three pixels apart, giving 50 points, enough for two
    // chunks.
    for (int i = 0; i < 50; ++i) points.push_back({static_cast<float>(i * 3), static_cast<float>(10 + (i % 2) * 4)});
    AnnotationObject pen = make(Tool::Pen, points);
    pen.style.pencil_smooth = false;
    BuildOptions live;
    live.live_stroke = true;
    live.live_index = 0;
    const SharedScene first = build_scene(nullptr, std::vector{pen}, source, live);
    ASSERT_TRUE(first->stroke_cache);
    ASSERT_EQ(first->stroke_cache->chunks.size(), 2u);
    // Points are only appended, so the finished first chunk must be carried over while the end of
    // the stroke may change.
    pen.points.push_back({160, 30});
    const SharedScene second = build_scene(first, std::vector{pen}, source, live);
    EXPECT_EQ(second->stroke_cache->chunks[0].second, first->stroke_cache->chunks[0].second);
    // Holds the index of the object being drawn, as passed in the live options.
    EXPECT_EQ(second->stroke_in_progress, 0u);
}

}  // namespace
}  // namespace brivanta::render
