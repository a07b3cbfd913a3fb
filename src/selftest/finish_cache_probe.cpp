/*
 * Compares the decorative tiles of a finish cache with the ones recorded earlier, first alone and
 * then together with the state left by a pencil stroke. The stroke check runs the cache check
 * first, so a rebuilt or missing tile is reported ahead of a bad commit.
 */
#include "selftest/finish_cache_probe.hpp"

#include <algorithm>

namespace brivanta::selftest {

std::vector<ui::RenderImage> decorative_finish_tiles(const canvas::FinishPreview& cache) {
    std::vector<ui::RenderImage> tiles;
    for (const auto& tile : cache.tiles) {
        if (tile.kind != canvas::FinishTileKind::content_corner) tiles.push_back(tile.image);
    }
    return tiles;
}

core::Result<void> check_finish_band_cache(const std::optional<canvas::FinishPreview>& cache,
                                           std::span<const ui::RenderImage> expected) {
    if (!cache) return core::Error::internal("边带预览缓存未生成");
    if (cache->tiles.empty()) return core::Error::internal("边带预览缓存为空");
    // A render image's id is its identity: copies share it and every new image gets a fresh one,
    // so equal pixels rebuilt into a new image compare unequal.
    const auto tiles = decorative_finish_tiles(*cache);
    // Lengths count too: a dropped or extra tile, or the same tiles in another order, fails as a
    // rebuilt one does.
    if (!std::ranges::equal(tiles, expected)) return core::Error::internal("悬停或绘制重新生成了纯装饰边带纹理");
    return core::ok();
}

core::Result<void> check_finish_cache_after_pencil(const FinishCacheAfterStroke& state,
                                                   std::span<const ui::RenderImage> expected,
                                                   const image::PixelRect& expected_selection,
                                                   std::uint64_t revision_before) {
    if (auto cached = check_finish_band_cache(state.cache, expected); !cached) return cached;
    // With revision 7 before the stroke, 8 passes, while 7 (nothing committed) and 9 (committed
    // twice) fail. An empty selection never equals a rectangle, so losing the selection fails as
    // well.
    if (state.document_revision != revision_before + 1 || state.selection != expected_selection)
        return core::Error::internal("缓存复用时实际铅笔绘制未正常提交");
    return core::ok();
}

}  // namespace brivanta::selftest
