/*
 * Renders finish previews for a flat grey scene and checks the tiles left in the cache. One
 * refresh function fills, keeps or empties the cache it is given, depending on the key, the style
 * and whether the area is being adjusted. The image id of a tile serves as proof of reuse, since a
 * rebuilt tile carries a new one. Success and the presence of a preview are separate: a refresh
 * may return true and leave the cache empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "canvas/finish_preview.hpp"
#include "render/raster.hpp"
#include "render/scene_build.hpp"

namespace brivanta::canvas {
namespace {

// The source is one even, opaque grey, so any other value in a tile must come from the finish
// itself.
render::SceneSource grey_source(std::uint32_t w, std::uint32_t h) {
    image::BgraImage image = render::new_bgra_image({0, 0, w, h});
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = image.pixels[i + 1] = image.pixels[i + 2] = 120;
        image.pixels[i + 3] = 255;
    }
    render::SceneSource source;
    source.images.push_back({std::make_shared<const image::BgraImage>(std::move(image)), {0, 0, w, h}});
    source.canvas = {0, 0, w, h};
    return source;
}

// The scene is built from the source, so the source must stay declared before it: members are
// initialised in order of declaration.
class FinishPreviewTest : public ::testing::Test {
protected:
    // The request points at the fixture's source and must not outlive the fixture.
    FinishPreviewRequest request(settings::SelectionFinishStyle style) {
        return {.key = {.style = style, .area = {20, 30, 100, 60}}, .scene = scene_, .source = &source_};
    }
    // Reads the cache without checking it, so it must hold a preview.
    std::size_t count(const std::optional<FinishPreview>& cache, FinishTileKind kind) {
        return static_cast<std::size_t>(std::count_if(cache->tiles.begin(), cache->tiles.end(),
                                                      [&](const FinishTile& t) { return t.kind == kind; }));
    }

    render::SceneSource source_ = grey_source(200, 150);
    render::SharedScene scene_ = render::build_scene(nullptr, std::vector<annotation::AnnotationObject>{}, source_);
};

TEST_F(FinishPreviewTest, EachEffectGivesItsOwnTiles) {
    settings::SelectionFinishStyle style;
    style.corner = 1;
    style.corner_radius = 12;
    std::optional<FinishPreview> cache;
    ASSERT_TRUE(refresh_finish_preview(cache, request(style)));
    ASSERT_TRUE(cache);
    EXPECT_EQ(count(cache, FinishTileKind::content_corner), 4u);
    EXPECT_EQ(count(cache, FinishTileKind::shadow_ring), 0u);
    for (const auto& tile : cache->tiles) {
        // The tile is as wide on screen as in pixels, 12 for a radius of 12, so it is shown
        // unscaled.
        EXPECT_EQ(tile.rect.width, 12u);
        EXPECT_EQ(tile.image.frame(0)->width, 12u);
    }
    // The top-left corner square (corners add no margin): its outermost pixel lies outside the
    // rounding and shows the dimmed grey, 120 × 136 / 255 rounded = 64; its inner corner keeps 120.
    const auto top_left = std::find_if(cache->tiles.begin(), cache->tiles.end(),
                                       [](const FinishTile& t) { return t.rect.x == 0 && t.rect.y == 0; });
    ASSERT_NE(top_left, cache->tiles.end());
    const auto& pixels = top_left->image.frame(0)->pixels;
    EXPECT_EQ(pixels[0], 64);
    EXPECT_EQ(pixels[3], 255);
    // Row 11, column 11 of the 12 × 12 tile: (11 × 12 + 11) × 4 = byte 572, the blue value of its
    // last pixel.
    EXPECT_EQ(pixels[(11 * 12 + 11) * 4], 120);

    // The same cache is used again with another style, so the zero corner count below also shows
    // that the old corner tiles are gone.
    style.corner = 0;
    style.shadow = 1;
    style.border = 1;
    style.border_thickness = 3;
    ASSERT_TRUE(refresh_finish_preview(cache, request(style)));
    EXPECT_GT(count(cache, FinishTileKind::shadow_ring), 0u);
    EXPECT_GT(count(cache, FinishTileKind::border_ring), 0u);
    EXPECT_EQ(count(cache, FinishTileKind::content_corner), 0u);
    // Shadow and border reach beyond the selected area, so the preview needs room to its left.
    EXPECT_GT(cache->margin_left, 0u);
}

TEST_F(FinishPreviewTest, KeptWhileTheKeyHoldsAndDroppedWithoutEffectOrWhileAdjusting) {
    settings::SelectionFinishStyle style;
    style.shadow = 1;
    std::optional<FinishPreview> cache;
    ASSERT_TRUE(refresh_finish_preview(cache, request(style)));
    ASSERT_TRUE(cache && !cache->tiles.empty());
    // The id is copied because the refreshes that follow may replace the tiles.
    const auto first_id = cache->tiles.front().image.id();
    ASSERT_TRUE(refresh_finish_preview(cache, request(style)));
    EXPECT_EQ(cache->tiles.front().image.id(), first_id);  // same key: reused

    auto moved = request(style);
    moved.key.area.x += 1;
    ASSERT_TRUE(refresh_finish_preview(cache, moved));
    EXPECT_NE(cache->tiles.front().image.id(), first_id);  // new area: rebuilt

    // The key is unchanged from the last refresh, so the adjusting flag alone empties the cache.
    auto adjusting = moved;
    adjusting.adjusting = true;
    ASSERT_TRUE(refresh_finish_preview(cache, adjusting));
    EXPECT_FALSE(cache);

    // Filled again first; otherwise the cache would already be empty and the next check would
    // prove nothing.
    ASSERT_TRUE(refresh_finish_preview(cache, request(style)));
    ASSERT_TRUE(refresh_finish_preview(cache, request(settings::SelectionFinishStyle{})));  // no effect
    EXPECT_FALSE(cache);
}

}  // namespace
}  // namespace brivanta::canvas
