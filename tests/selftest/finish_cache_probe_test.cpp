#include "selftest/finish_cache_probe.hpp"

#include <gtest/gtest.h>

namespace brivanta::selftest {
namespace {

using canvas::FinishPreview;
using canvas::FinishTile;
using canvas::FinishTileKind;

ui::RenderImage tile_image(std::uint8_t shade) {
    image::BgraImage pixels{.pixels = std::vector<std::uint8_t>(16, shade), .width = 2, .height = 2};
    return ui::RenderImage::from_image(std::move(pixels));
}

// Shadow ring, content corner, border ring, content corner: the decorative tiles are the first
// and the third.
FinishPreview four_tile_cache() {
    FinishPreview cache;
    cache.tiles = {{tile_image(1), {0, 0, 2, 2}, FinishTileKind::shadow_ring},
                   {tile_image(2), {2, 0, 2, 2}, FinishTileKind::content_corner},
                   {tile_image(3), {4, 0, 2, 2}, FinishTileKind::border_ring},
                   {tile_image(4), {6, 0, 2, 2}, FinishTileKind::content_corner}};
    return cache;
}

std::string failure(const core::Result<void>& result) { return result ? std::string() : result.error().message().zh; }

TEST(FinishCacheProbe, AcceptsOnlyTheSameDecorativeImagesInOrder) {
    const FinishPreview cache = four_tile_cache();
    const std::vector<ui::RenderImage> kept = decorative_finish_tiles(cache);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].id(), cache.tiles[0].image.id());
    EXPECT_EQ(kept[1].id(), cache.tiles[2].image.id());

    // Content corners redrawn with new images: still the same decorative tiles.
    FinishPreview corners_redrawn = cache;
    corners_redrawn.tiles[1].image = tile_image(2);
    corners_redrawn.tiles[3].image = tile_image(4);

    // The border ring rebuilt with equal pixels into a new image.
    FinishPreview ring_rebuilt = cache;
    ring_rebuilt.tiles[2].image = tile_image(3);
    FinishPreview reordered = cache;
    std::swap(reordered.tiles[0], reordered.tiles[2]);
    FinishPreview ring_dropped = cache;
    ring_dropped.tiles.erase(ring_dropped.tiles.begin() + 2);

    const std::string regenerated = "悬停或绘制重新生成了纯装饰边带纹理";
    struct Case {
        const char* name;
        std::optional<FinishPreview> cache;
        std::string want;
    };
    const Case cases[] = {
        {"untouched", cache, ""},
        {"content corners redrawn", corners_redrawn, ""},
        {"no cache", std::nullopt, "边带预览缓存未生成"},
        {"cache without tiles", FinishPreview{}, "边带预览缓存为空"},
        {"equal pixels in a new image", ring_rebuilt, regenerated},
        {"same images in another order", reordered, regenerated},
        {"a decorative tile missing", ring_dropped, regenerated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure(check_finish_band_cache(c.cache, kept)), c.want);
    }
}

TEST(FinishCacheProbe, AfterPencilWantsOneCommittedStrokeAndTheSameSelection) {
    const std::optional<FinishPreview> cache = four_tile_cache();
    const std::vector<ui::RenderImage> kept = decorative_finish_tiles(*cache);
    const image::PixelRect area{10, 20, 300, 200};
    const std::string not_committed = "缓存复用时实际铅笔绘制未正常提交";
    struct Case {
        const char* name;
        std::uint64_t revision;
        std::optional<image::PixelRect> selection;
        std::string want;
    };
    const Case cases[] = {
        {"one step, same area", 8, area, ""},
        {"no step", 7, area, not_committed},
        {"two steps", 9, area, not_committed},
        {"selection gone", 8, std::nullopt, not_committed},
        {"selection moved", 8, image::PixelRect{11, 20, 300, 200}, not_committed},
        {"selection resized", 8, image::PixelRect{10, 20, 300, 201}, not_committed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure(check_finish_cache_after_pencil({cache, c.revision, c.selection}, kept, area, 7)), c.want);
    }
    // The band check comes first.
    const std::optional<FinishPreview> none;
    EXPECT_EQ(failure(check_finish_cache_after_pencil({none, 8, area}, kept, area, 7)), "边带预览缓存未生成");
}

}  // namespace
}  // namespace brivanta::selftest
