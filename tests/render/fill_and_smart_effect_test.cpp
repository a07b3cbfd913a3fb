/*
 * Checks two annotation passes that compute pixels from what lies below them: a local fill that
 * covers an area with the surrounding background colour, and a mosaic limited to given regions.
 * Helpers build a plain grey source and the annotation objects; a scene is built from the source,
 * and both are handed to the pass together with the object. The results are image tiles with their
 * canvas rectangles, or an error whose text tells which refusal took place. The uniform grey makes
 * the expected pixels known in advance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "render/local_fill_scene.hpp"
#include "render/scene_build.hpp"
#include "render/smart_effect_scene.hpp"

namespace brivanta::render {
namespace {

using annotation::Tool;

// One opaque image covers the whole canvas, so a correctly sampled background has exactly this
// grey everywhere.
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

// With no regions the geometry pointer stays unset, and the points are then a stroke of width 10;
// otherwise the regions give the area to fill.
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
    // The red rectangle exists only in the scene below, not in the source, so the pass has to take
    // account of both.
    const SharedScene below = build_scene(nullptr, std::vector{red}, source);
    // The stroke runs along y = 20, right over the rectangle's top edge, so red pixels lie in the
    // area to be filled.
    const auto pass = render::local_fill_scene_pass(fill_object({}, {{10, 20}, {290, 20}}), source, *below);
    ASSERT_TRUE(pass.has_value()) << pass.error().message().zh;
    const auto& filled = std::get<render::LocalFillFilled>(*pass);
    EXPECT_EQ(filled.method, render::LocalFillMethod::DominantRing);
    // Equal totals mean that no pixel of the hole was left unfilled.
    EXPECT_EQ(filled.hole_total, filled.filled_total);
    ASSERT_EQ(filled.tiles->size(), 1u);
    // Tile pixels are addressed relative to the tile: canvas point (100, 20) loses the tile's
    // origin, then row times width plus column is multiplied by 4 bytes. The second check reads
    // the alpha of the bottom left pixel, away from the stroke.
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
    // The fill takes up the entire 100 × 100 canvas, which leaves no surrounding pixels to sample
    // a colour from.
    const auto whole = render::local_fill_scene_pass(fill_object({{0, 0, 100, 100}}, {{0, 0}, {100, 100}}), source, *empty);
    EXPECT_EQ(whole.error().message().zh, "周围没有足够的背景颜色，填充未提交；可以取消或调整范围后重试");
    // Works on a copy of the scene with failures put in: errors of the scene below stop the fill
    // and are passed on, joined by a semicolon.
    Scene failed = *empty;
    failed.failure_messages = {"甲", "乙"};
    EXPECT_EQ(render::local_fill_scene_pass(fill_object({}, {{1, 1}, {5, 5}}), source, failed).error().message().zh,
              "甲;乙");
    // A fill wholly off the canvas is a success that adds nothing, not an error, so callers must
    // handle both alternatives of the result.
    const auto outside = render::local_fill_scene_pass(fill_object({{500, 500, 5, 5}}, {{500, 500}, {505, 505}}), source, *empty);
    ASSERT_TRUE(outside.has_value());
    EXPECT_TRUE(std::holds_alternative<render::NothingToAdd>(*outside));
}

// A source layer that does not hold every pixel of its rectangle is refused, not left out of the
// background the fill samples; the base image is checked like the image layers.
struct BrokenLayerCase {
    const char* name;
    PixelRect rect;  // of a 10 × 10 image
    // Chooses whether the broken image becomes the base image or is appended after the intact grey
    // layer.
    bool as_base;
    const char* message;
};
// A 10 × 10 image holds 400 bytes, while the rectangles ask for 40,000 and, with a single extra
// column, 440. In the overflow cases the pixel count 1.6e19 still fits in 64 bits, but four bytes
// a pixel make 6.4e19, which does not.
constexpr BrokenLayerCase kBrokenLayerCases[] = {
    {"image layer shorter than its rectangle", {0, 0, 100, 100}, false, "填充底图像素不完整"},
    {"base image shorter than its rectangle", {50, 50, 11, 10}, true, "填充底图像素不完整"},
    {"image layer beyond byte counting", {0, 0, 4'000'000'000u, 4'000'000'000u}, false, "填充底图大小溢出"},
    {"base image beyond byte counting", {0, 0, 4'000'000'000u, 4'000'000'000u}, true, "填充底图大小溢出"},
};

TEST(LocalFillScenePass, RefusesSourceLayersShortOfTheirRectangle) {
    const auto small = std::make_shared<const BgraImage>(render::new_bgra_image({0, 0, 10, 10}));
    for (const auto& c : kBrokenLayerCases) {
        SCOPED_TRACE(c.name);
        SceneSource source = uniform_source(100, 100, 50);
        if (c.as_base) {
            source.base = BaseImage{small, c.rect, {}};
        } else {
            source.images.push_back({small, c.rect});
        }
        const SharedScene empty = build_scene(nullptr, std::vector<AnnotationObject>{}, source);
        // The fill covers 20 to 30 on both axes, apart from the base image placed at 50, so that
        // layer is refused even though the fill does not overlap it.
        const auto pass = render::local_fill_scene_pass(fill_object({{20, 20, 10, 10}}, {{20, 20}, {30, 30}}), source, *empty);
        ASSERT_FALSE(pass.has_value());
        EXPECT_EQ(pass.error().message().zh, c.message);
    }
}

// Two fill rectangles of one object turned by 30° about the centre of their union (off both
// rectangles' own centres): each pixel whose centre, turned back with plain trigonometry, lies in
// a rectangle is filled with the background, every other pixel is left clear, and each work
// rectangle is the box of its rectangle's turned corners grown by 2 pixels.
TEST(LocalFillScenePass, TurnedFillRectanglesLieWhereTrigonometryPutsThem) {
    const SceneSource source = uniform_source(200, 160, 50);
    const SharedScene empty = build_scene(nullptr, std::vector<AnnotationObject>{}, source);
    const std::vector<annotation::RegionRect> regions{{20, 50, 40, 16}, {120, 90, 10, 10}};
    // The points are the corners of the regions' union, x 20 to 130 and y 50 to 100, which puts
    // the centre of rotation at (75, 75).
    AnnotationObject object = fill_object(regions, {{20, 50}, {130, 100}});
    object.rotation = 30;
    const auto pass = render::local_fill_scene_pass(object, source, *empty);
    ASSERT_TRUE(pass.has_value()) << pass.error().message().zh;
    const auto& tiles = *std::get<render::LocalFillFilled>(*pass).tiles;
    ASSERT_EQ(tiles.size(), regions.size());

    const double cx = 75, cy = 75;  // the centre of the union of the two rectangles
    const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
    for (std::size_t k = 0; k < regions.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& r = regions[k];
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        for (const auto& [x, y] : {std::pair{r.x, r.y}, std::pair{r.x + r.width, r.y}, std::pair{r.x, r.y + r.height},
                                   std::pair{r.x + r.width, r.y + r.height}}) {
            // Turns each corner forward about the shared centre and widens the box to hold it.
            // With y pointing down, a positive angle turns clockwise on screen.
            const double tx = (x - cx) * c - (y - cy) * s + cx, ty = (x - cx) * s + (y - cy) * c + cy;
            left = std::min(left, tx), top = std::min(top, ty), right = std::max(right, tx), bottom = std::max(bottom, ty);
        }
        const auto edge = [](double v) { return static_cast<std::uint32_t>(v); };
        // The low edges round down and the high edges round up after growing by 2. For the first
        // rectangle the left edge is about 31.87, less 2 is 29.87, giving 29; the right is about
        // 74.51, plus 2 is 76.51, giving 77, so the width is 48. The edges must not be negative,
        // as they are cast to unsigned.
        const PixelRect work{edge(std::floor(left - 2)), edge(std::floor(top - 2)), edge(std::ceil(right + 2) - std::floor(left - 2)),
                             edge(std::ceil(bottom + 2) - std::floor(top - 2))};
        const ImagePiece& tile = tiles[k];
        EXPECT_EQ(tile.rect, work);
        std::size_t filled = 0;
        for (std::uint32_t y = 0; y < tile.rect.height; ++y)
            for (std::uint32_t x = 0; x < tile.rect.width; ++x) {
                const double px = tile.rect.x + x + 0.5 - cx, py = tile.rect.y + y + 0.5 - cy;
                // The inverse turn, with the signs of the sine terms swapped, brings the pixel's
                // centre back to where the rectangle is upright.
                const double u = px * c + py * s + cx, v = -px * s + py * c + cy;
                // Signed distance to the nearest side: positive inside the rectangle, negative
                // outside.
                const double inside = std::min({u - r.x, r.x + r.width - u, v - r.y, r.y + r.height - v});
                if (std::fabs(inside) < 0.01) continue;  // on an edge: float rounding decides
                const std::uint8_t* p = &tile.image->pixels[(std::size_t{y} * tile.rect.width + x) * 4];
                const std::vector<std::uint8_t> got(p, p + 4);
                if (inside > 0) {
                    EXPECT_EQ(got, (std::vector<std::uint8_t>{50, 50, 50, 255})) << x << ", " << y;
                    ++filled;
                } else {
                    EXPECT_EQ(got[3], 0) << x << ", " << y;
                }
            }
        // The pixel count may differ from the area because of pixels near the slanted sides and
        // those skipped above. Width plus height is the allowance: 640 ± 56 for the first
        // rectangle and 100 ± 20 for the second. It also fails if hardly any pixel was examined as
        // inside.
        EXPECT_NEAR(static_cast<double>(filled), r.width * r.height, r.width + r.height);
    }
}

AnnotationObject smart_mosaic(std::vector<annotation::RegionRect> regions, float opacity) {
    AnnotationObject object;
    object.tool = Tool::Mosaic;
    // The points span 600 × 600 whatever the regions are, so small tiles show that the regions
    // limit the effect and not the points.
    object.points = {{0, 0}, {600, 600}};
    object.style.block_size = 8;
    object.style.opacity = opacity;
    object.effect_regions = annotation::EffectRegions{std::make_shared<const std::vector<annotation::RegionRect>>(std::move(regions)), false};
    return object;
}

TEST(SmartEffect, ChunksAlongThe256Grid) {
    const SceneSource source = uniform_source(600, 600, 90);
    const SharedScene empty = build_scene(nullptr, std::vector<AnnotationObject>{}, source);
    // The region runs from 250 to 260 on both axes and crosses the grid line at 256, so it splits
    // into parts of 6 and 4 pixels each way. The four tiles come row by row, left before right.
    const auto tiles = render::compose_smart_effect(smart_mosaic({{250, 250, 10, 10}}, 0.5f), source, *empty);
    ASSERT_TRUE(tiles.has_value()) << tiles.error().message().zh;
    std::vector<PixelRect> rects;
    for (const auto& piece : **tiles) rects.push_back(piece.rect);
    EXPECT_EQ(rects, (std::vector<PixelRect>{{250, 250, 6, 6}, {256, 250, 4, 6}, {250, 256, 6, 4}, {256, 256, 4, 4}}));
    // Opacity goes into alpha alone: 0.5 × 255 rounds to 128, while the colour stays the source's
    // 90 and is not premultiplied.
    EXPECT_EQ((**tiles)[0].image->pixels[3], 128);
    EXPECT_EQ((**tiles)[0].image->pixels[0], 90);

    // The regions are valid here, so the refusal comes from the tool: a pen cannot carry this
    // effect.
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
    // All 250 rectangles are the same and lie inside the canvas. They cover just 640,000 distinct
    // pixels, but 160,000,000 when each rectangle is counted, and the request is refused as too
    // much work.
    std::vector<annotation::RegionRect> regions(250, annotation::RegionRect{0, 0, 800, 800});
    EXPECT_EQ(render::compose_smart_effect(smart_mosaic(regions, 1), source, *empty).error().message().zh,
              "复合效果区域覆盖工作量过大");
}

}  // namespace
}  // namespace brivanta::render
