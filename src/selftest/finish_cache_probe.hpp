#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "canvas/finish_preview.hpp"
#include "core/error.hpp"
#include "image/pixel_rect.hpp"
#include "ui/render_image.hpp"

// The probes of the capture scenario that checks that hovering and drawing reuse the pre-rendered
// selection-finish tiles: the purely decorative tiles (shadow and border rings) must be the very
// images made before, not equal copies; the content corners follow the scene and may be redrawn.
namespace brivanta::selftest {

// The decorative tiles of a cache, in cache order: every tile but the content corners.
std::vector<ui::RenderImage> decorative_finish_tiles(const canvas::FinishPreview& cache);

// Fails with "边带预览缓存未生成" without a cache, "边带预览缓存为空" for a cache without tiles,
// and "悬停或绘制重新生成了纯装饰边带纹理" unless its decorative tiles are `expected`, the same
// image objects (by identity) in the same order.
core::Result<void> check_finish_band_cache(const std::optional<canvas::FinishPreview>& cache,
                                           std::span<const ui::RenderImage> expected);

// What the capture view holds after the scenario's pencil stroke.
struct FinishCacheAfterStroke {
    const std::optional<canvas::FinishPreview>& cache;
    std::uint64_t document_revision = 0;
    std::optional<image::PixelRect> selection;
};

// `check_finish_band_cache`, then: the stroke was committed exactly once (the revision is one past
// `revision_before`) and the selection is still `expected_selection`; else
// "缓存复用时实际铅笔绘制未正常提交".
core::Result<void> check_finish_cache_after_pencil(const FinishCacheAfterStroke& state,
                                                   std::span<const ui::RenderImage> expected,
                                                   const image::PixelRect& expected_selection,
                                                   std::uint64_t revision_before);

}  // namespace brivanta::selftest
