/*
 * Builds scenes from annotation objects over a small checkerboard and compares their projected
 * pixels with known results. Most tests go through one helper that first fills the target from the
 * source tiles and then draws the scene's layers over it. With the shortcut on, an identity
 * projection has to equal direct painting byte for byte; with it off, vectors are redrawn from
 * their meshes and mosaic cells are scaled. The scene is shared by repeated projections, so its
 * meshes must come through unchanged.
 */
#include "render/projected_scene.hpp"

#include <gtest/gtest.h>

#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"

namespace brivanta::render {
namespace {

using annotation::AnnotationObject;
using annotation::Tool;

// The fixed style lets the tests predict results: pure red means blue 0 and red 255 in the output,
// and a block size of 16 gives mosaic cells that line up with multiples of 16.
AnnotationObject make(Tool tool, std::vector<annotation::Point> points) {
    AnnotationObject object;
    object.tool = tool;
    object.points = std::move(points);
    object.style.color = 0xFF0000;
    object.style.width = 4;
    object.style.block_size = 16;
    return object;
}

render::SceneSource checker_source() {
    BgraImage image = render::new_bgra_image({0, 0, 100, 50});
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const auto pixel = i / 4;
        // Squares are 8 pixels wide: column 0 of row 0 gives 0 and is light (220), column 8 gives
        // 1 and is dark (40), and column 8 of row 8 gives 2 and is light again.
        const std::uint8_t v = ((pixel % 100) / 8 + (pixel / 100) / 8) % 2 ? 40 : 220;
        image.pixels[i] = image.pixels[i + 1] = image.pixels[i + 2] = v;
        image.pixels[i + 3] = 255;
    }
    render::SceneSource source;
    source.images.push_back({std::make_shared<const BgraImage>(std::move(image)), {0, 0, 100, 50}});
    source.canvas = {0, 0, 100, 50};
    return source;
}

// The target has to be created from the same projection that draws into it, since a size mismatch
// is refused.
core::Result<BgraImage> project(const render::Scene& scene, const render::SceneSource& source,
                                const OutputProjection& projection, bool shortcut) {
    BRIVANTA_TRY(BgraImage target, render::new_output_projection(projection, source.tile_set()));
    BRIVANTA_TRY_VOID(project_scene(scene, target, source, projection, shortcut));
    return target;
}

TEST(ProjectScene, SizesAndIndexChecks) {
    const auto source = checker_source();
    const auto scene = render::build_scene(nullptr, std::vector{make(Tool::Rectangle, {{10, 10}, {40, 30}})}, source);
    const OutputProjection doubled{{0, 0, 100, 50}, 0, 0, 200, 100, 2, 2};
    EXPECT_TRUE(project(*scene, source, doubled, false).has_value());
    // One row short of the 100 that the projection asks for.
    BgraImage short_target = render::new_bgra_image({0, 0, 200, 99});
    EXPECT_EQ(render_projected_scene(*scene, short_target, source, doubled).error().message().zh,
              "场景投影与输出像素尺寸不一致");
    render::Scene broken = *scene;
    // The copy gains an object but no layer to go with it, so objects and layers no longer match;
    // the original scene is left as it was.
    broken.objects.push_back(make(Tool::Rectangle, {{0, 0}, {1, 1}}));
    BgraImage target = render::new_bgra_image({0, 0, 200, 100});
    EXPECT_EQ(render_projected_scene(broken, target, source, doubled).error().message().zh,
              "场景层与原标注索引不一致，不能放大重绘");
}

TEST(ProjectScene, IdentityShortcutEqualsPainting) {
    const auto source = checker_source();
    const std::vector objects{make(Tool::Arrow, {{5, 5}, {90, 40}}), make(Tool::Mosaic, {{50, 0}, {80, 30}}),
                              make(Tool::Pen, {{0, 45}, {30, 30}, {60, 45}})};
    const auto scene = render::build_scene(nullptr, objects, source);
    const auto identity = OutputProjection::identity(source.canvas);
    const auto direct = render::render_region_direct(*scene, source, source.canvas);
    const auto shortcut = project(*scene, source, identity, true);
    ASSERT_TRUE(direct.has_value() && shortcut.has_value());
    EXPECT_EQ(shortcut->pixels, direct->pixels);
    // Without the shortcut vectors come from meshes: the same picture up to anti-aliasing.
    const auto rerendered = project(*scene, source, identity, false);
    ASSERT_TRUE(rerendered.has_value());
    std::size_t far_apart = 0;
    // Counts bytes, not pixels: the picture has 100 × 50 × 4 = 20000 of them, so fewer than 200
    // may differ by more than 64. The subtraction is done in int and can be negative, hence the
    // abs.
    for (std::size_t i = 0; i < direct->pixels.size(); ++i)
        if (std::abs(direct->pixels[i] - rerendered->pixels[i]) > 64) ++far_apart;
    EXPECT_LT(far_apart, direct->pixels.size() / 100);
}

TEST(ProjectScene, MosaicCellScalesToWholeOutputPixels) {
    const auto source = checker_source();
    const auto scene = render::build_scene(nullptr, std::vector{make(Tool::Mosaic, {{16, 16}, {32, 32}})}, source);
    // Has to hold before the `std::get` below, which throws for another layer kind.
    ASSERT_EQ(render::layer_kind(scene->layers[0]), render::LayerKind::MosaicCells);
    const auto out = project(*scene, source, {{0, 0, 100, 50}, 0, 0, 200, 100, 2, 2}, false);
    ASSERT_TRUE(out.has_value());
    const auto cell = std::get<render::MosaicCellsLayer>(scene->layers[0]).cells->front();
    std::size_t filled = 0;
    for (std::uint32_t y = 0; y < 100; ++y)
        for (std::uint32_t x = 0; x < 200; ++x) {
            const std::uint8_t* p = &out->pixels[(y * 200 + x) * 4];
            // The mosaic covers 16 to 32 in the document, which doubles to exactly 32 to 64, so no
            // output pixel is shared with a neighbour.
            const bool in_cell = x >= 32 && x < 64 && y >= 32 && y < 64;
            if (in_cell) {
                // The low byte of the cell colour is blue, the first byte of a pixel.
                EXPECT_EQ(p[0], cell.colour & 0xFF);
                ++filled;
            }
        }
    EXPECT_EQ(filled, 32u * 32u);
}

TEST(ProjectScene, ZoomKeepsTheSceneMeshes) {
    const auto source = checker_source();
    const auto scene = render::build_scene(nullptr, std::vector{make(Tool::Ellipse, {{20, 10}, {60, 40}})}, source);
    // Keeps the pointer, so the later comparison notices a replaced mesh even if its contents were
    // equal; the outline is copied by value to notice a change in place.
    const auto mesh = std::get<render::VectorLayer>(scene->layers[0]).mesh;
    const auto outline_before = *render::mesh_outline(*mesh);
    for (float scale : {1.5f, 2.0f, 3.0f}) {
        const auto w = static_cast<std::uint32_t>(100 * scale), h = static_cast<std::uint32_t>(50 * scale);
        ASSERT_TRUE(project(*scene, source, {{0, 0, 100, 50}, 0, 0, w, h, scale, scale}, false).has_value());
    }
    EXPECT_EQ(std::get<render::VectorLayer>(scene->layers[0]).mesh, mesh);
    EXPECT_EQ(*render::mesh_outline(*mesh), outline_before);  // the merged outline is made once
    // A stroke pixel lands where the scale puts it: the ellipse's leftmost point (20, 25) at 3×.
    const auto out = project(*scene, source, {{0, 0, 100, 50}, 0, 0, 300, 150, 3, 3}, false);
    const std::uint8_t* p = &out->pixels[(75 * 300 + 60) * 4];
    // The checkerboard is grey with at least 40 in each colour channel, so red 255 with blue 0 has
    // to come from the stroke.
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[0], 0);
}

}  // namespace
}  // namespace brivanta::render
