#include <gtest/gtest.h>

#include "render/local_fill_scene.hpp"
#include "render/scene_build.hpp"
#include "render/smart_effect_scene.hpp"

namespace brivanta::render {
namespace {

using annotation::Tool;

SceneSource uniform_source(std::uint32_t width, std::uint32_t height, std::uint8_t grey) {
    BgraImage image = render::new_bgra_image({0, 0, width, height});
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = image.pixels[i + 1] = image.pixels[i + 2] = grey;
        image.pixels[i + 3] = 255;
    }
    SceneSource source;
    source.canvas = {0, 0, width, height};
    source.images.push_back({std::make_shared<const BgraImage>(std::move(image)), source.canvas});
    return source;
}

AnnotationObject fill_object(std::vector<annotation::RegionRect> regions, std::vector<annotation::Point> points) {
    AnnotationObject object;
    object.tool = Tool::LocalFill;
    object.points = std::move(points);
    object.style.width = 10;
    if (!regions.empty()) object.fill_geometry.regions = std::make_shared<const std::vector<annotation::RegionRect>>(std::move(regions));
    return object;
}

TEST(LocalFillScenePass, StrokeOverUniformBackground) {
    const SceneSource source = uniform_source(300, 100, 180);
    AnnotationObject red;
    red.tool = Tool::Rectangle;
    red.points = {{20, 20}, {280, 80}};
    red.style.color = 0xFF0000;
    const SharedScene below = build_scene(nullptr, std::vector{red}, source);
    const auto pass = render::local_fill_scene_pass(fill_object({}, {{10, 20}, {290, 20}}), source, *below);
    ASSERT_TRUE(pass.has_value()) << pass.error().message().zh;
    const auto& filled = std::get<render::LocalFillFilled>(*pass);
    EXPECT_EQ(filled.method, render::LocalFillMethod::DominantRing);
    EXPECT_EQ(filled.hole_total, filled.filled_total);
    ASSERT_EQ(filled.tiles->size(), 1u);
    const ImagePiece& tile = filled.tiles->front();
    // The red edge under the stroke is replaced by the background grey; off the stroke: clear.
    const std::uint8_t* on = &tile.image->pixels[((20 - tile.rect.y) * tile.rect.width + (100 - tile.rect.x)) * 4];
    EXPECT_EQ(std::vector<std::uint8_t>(on, on + 4), (std::vector<std::uint8_t>{180, 180, 180, 255}));
    EXPECT_EQ(tile.image->pixels[((tile.rect.height - 1) * tile.rect.width) * 4 + 3], 0);
}

TEST(LocalFillScenePass, Refusals) {
    const SceneSource source = uniform_source(100, 100, 50);
    const SharedScene empty = build_scene(nullptr, std::vector<AnnotationObject>{}, source);
    AnnotationObject mosaic = fill_object({}, {{1, 1}, {5, 5}});
    mosaic.tool = Tool::Mosaic;
    EXPECT_EQ(render::local_fill_scene_pass(mosaic, source, *empty).error().message().zh, "局部填充意图无效");
    const auto whole = render::local_fill_scene_pass(fill_object({{0, 0, 100, 100}}, {{0, 0}, {100, 100}}), source, *empty);
    EXPECT_EQ(whole.error().message().zh, "周围没有足够的背景颜色，填充未提交；可以取消或调整范围后重试");
    Scene failed = *empty;
    failed.failure_messages = {"甲", "乙"};
    EXPECT_EQ(render::local_fill_scene_pass(fill_object({}, {{1, 1}, {5, 5}}), source, failed).error().message().zh,
              "甲;乙");
    const auto outside = render::local_fill_scene_pass(fill_object({{500, 500, 5, 5}}, {{500, 500}, {505, 505}}), source, *empty);
    ASSERT_TRUE(outside.has_value());
    EXPECT_TRUE(std::holds_alternative<render::NothingToAdd>(*outside));
}

AnnotationObject smart_mosaic(std::vector<annotation::RegionRect> regions, float opacity) {
    AnnotationObject object;
    object.tool = Tool::Mosaic;
    object.points = {{0, 0}, {600, 600}};
    object.style.block_size = 8;
    object.style.opacity = opacity;
    object.effect_regions = annotation::EffectRegions{std::make_shared<const std::vector<annotation::RegionRect>>(std::move(regions)), false};
    return object;
}

TEST(SmartEffect, ChunksAlongThe256Grid) {
    const SceneSource source = uniform_source(600, 600, 90);
    const SharedScene empty = build_scene(nullptr, std::vector<AnnotationObject>{}, source);
    const auto tiles = render::compose_smart_effect(smart_mosaic({{250, 250, 10, 10}}, 0.5f), source, *empty);
    ASSERT_TRUE(tiles.has_value()) << tiles.error().message().zh;
    std::vector<PixelRect> rects;
    for (const auto& piece : **tiles) rects.push_back(piece.rect);
    EXPECT_EQ(rects, (std::vector<PixelRect>{{250, 250, 6, 6}, {256, 250, 4, 6}, {250, 256, 6, 4}, {256, 256, 4, 4}}));
    EXPECT_EQ((**tiles)[0].image->pixels[3], 128);
    EXPECT_EQ((**tiles)[0].image->pixels[0], 90);

    AnnotationObject pen = smart_mosaic({{0, 0, 5, 5}}, 1);
    pen.tool = Tool::Pen;
    EXPECT_EQ(render::compose_smart_effect(pen, source, *empty).error().message().zh, "复合效果几何或参数无效");
    // Scene building routes objects with effect regions here.
    const SharedScene scene = build_scene(nullptr, std::vector{smart_mosaic({{10, 10, 20, 20}}, 1)}, source);
    EXPECT_EQ(layer_kind(scene->layers[0]), LayerKind::SmartEffectImages);
}

TEST(SmartEffect, WorkBudget) {
    const SceneSource source = uniform_source(900, 900, 90);
    const SharedScene empty = build_scene(nullptr, std::vector<AnnotationObject>{}, source);
    std::vector<annotation::RegionRect> regions(250, annotation::RegionRect{0, 0, 800, 800});
    EXPECT_EQ(render::compose_smart_effect(smart_mosaic(regions, 1), source, *empty).error().message().zh,
              "复合效果区域覆盖工作量过大");
}

}  // namespace
}  // namespace brivanta::render
