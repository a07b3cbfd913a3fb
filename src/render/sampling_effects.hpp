#pragma once

#include <cstdint>
#include <concepts>
#include <optional>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "render/raster.hpp"
#include "render/stroke_coverage.hpp"

namespace brivanta::render {

// The style's block size as effects use it: below 3 → 2, above 64 → 64.
std::uint32_t effect_block_size(std::uint32_t block_size);
// max(1, block / 3): the box-blur radius, applied in three passes.
std::uint32_t effect_blur_radius(std::uint32_t block);

// `rect` grown by `margin` on every side and clamped to the canvas.
PixelRect grow_clamped(const PixelRect& rect, std::uint32_t margin, const PixelRect& canvas);

enum class EffectKind : std::uint8_t { Mosaic, Blur };

// Per-pixel mosaic or blur of R from the pixels below (`sample`, showing `sample_rect`):
// transparent outside, opaque inside, hard edges. `inside` holds one byte per pixel of R, row by
// row, nonzero for the inside pixels. Mosaic cells are block-aligned in canvas coordinates and
// averaged over their part inside the sample; blur samples are pre-blurred (as far as the inside
// pixels read them).
core::Result<BgraImage> build_effect_image(EffectKind kind, BgraImage sample, const PixelRect& sample_rect,
                                           const PixelRect& r, std::uint32_t block, std::span<const std::uint8_t> inside);

// The same with the inside pixels decided by `inside(x, y)` in canvas coordinates.
template <std::predicate<std::uint32_t, std::uint32_t> Inside>
core::Result<BgraImage> build_effect_image(EffectKind kind, BgraImage sample, const PixelRect& sample_rect,
                                           const PixelRect& r, std::uint32_t block, const Inside& inside) {
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(r.area()));
    auto byte = mask.begin();
    for (std::uint32_t y = r.y; y < r.y + r.height; ++y)
        for (std::uint32_t x = r.x; x < r.x + r.width; ++x) *byte++ = inside(x, y) ? 1 : 0;
    return build_effect_image(kind, std::move(sample), sample_rect, r, block, std::span<const std::uint8_t>(mask));
}

struct MosaicCell {
    PixelRect rect;
    std::uint32_t colour = 0;  // 0x00RRGGBB
    friend bool operator==(const MosaicCell&, const MosaicCell&) = default;
};

// The block grid covering R: left and top rounded down to multiples of block, right and bottom
// rounded up and limited by the canvas.
PixelRect mosaic_grid_rect(const PixelRect& r, std::uint32_t block, const PixelRect& canvas);

// The grid's cells (averaged over the whole cell of `grid_image`, which shows `grid`), clipped to R.
std::vector<MosaicCell> mosaic_cells(const BgraImage& grid_image, const PixelRect& grid, const PixelRect& r,
                                     std::uint32_t block);

// One tile of a multiply highlighter: the 2048-pixel grid cell (core) and the core grown by one
// pixel (expanded), both inside the canvas.
struct MultiplyTileRects {
    PixelRect core;
    PixelRect expanded;
};
inline constexpr std::uint32_t kMultiplyTileSize = 2048;
std::vector<MultiplyTileRects> multiply_tile_rects(const PixelRect& r, const PixelRect& canvas);

// The bare source with each colour channel multiplied by the marker colour (truncating).
BgraImage multiply_tile_image(BgraImage source, std::uint32_t colour);

// Brings the bare source back over the current pixels in proportion to coverage × opacity.
BgraImage pixel_eraser_image(const BgraImage& source, BgraImage current, const CoverageMask& mask,
                             float opacity);

}  // namespace brivanta::render
