#include "render/sampling_effects.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace brivanta::sampling_effects {

namespace {

std::size_t offset(std::uint32_t x, std::uint32_t y, std::uint32_t width) {
    return (static_cast<std::size_t>(y) * width + x) * 4;
}

// The truncating B, G, R mean over `cell` (canvas coordinates) of an image showing `image_rect`.
std::array<std::uint8_t, 3> mean_colour(const BgraImage& image, const PixelRect& image_rect, const PixelRect& cell) {
    std::uint64_t sums[3] = {0, 0, 0};
    for (std::uint32_t y = cell.y; y < cell.y + cell.height; ++y) {
        const std::uint8_t* p = image.pixels.data() + offset(cell.x - image_rect.x, y - image_rect.y, image.width);
        for (std::uint32_t x = 0; x < cell.width; ++x, p += 4)
            for (int c = 0; c < 3; ++c) sums[c] += p[c];
    }
    const std::uint64_t n = cell.area();
    return {static_cast<std::uint8_t>(sums[0] / n), static_cast<std::uint8_t>(sums[1] / n),
            static_cast<std::uint8_t>(sums[2] / n)};
}

std::uint32_t round_down(std::uint32_t value, std::uint32_t block) { return value / block * block; }

}  // namespace

std::uint32_t effect_block_size(std::uint32_t block_size) {
    if (block_size < 3) return 2;
    return std::min<std::uint32_t>(block_size, 64);
}

std::uint32_t effect_blur_radius(std::uint32_t block) { return std::max<std::uint32_t>(1, block / 3); }

PixelRect grow_clamped(const PixelRect& rect, std::uint32_t margin, const PixelRect& canvas) {
    const std::uint64_t left = rect.x > margin ? rect.x - margin : 0;
    const std::uint64_t top = rect.y > margin ? rect.y - margin : 0;
    const std::uint64_t right = std::min<std::uint64_t>(std::uint64_t{rect.x} + rect.width + margin,
                                                        std::uint64_t{canvas.x} + canvas.width);
    const std::uint64_t bottom = std::min<std::uint64_t>(std::uint64_t{rect.y} + rect.height + margin,
                                                         std::uint64_t{canvas.y} + canvas.height);
    const std::uint64_t l = std::max<std::uint64_t>(left, canvas.x), t = std::max<std::uint64_t>(top, canvas.y);
    if (right <= l || bottom <= t) return {static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(t), 0, 0};
    return {static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(right - l),
            static_cast<std::uint32_t>(bottom - t)};
}

core::Result<BgraImage> build_effect_image(EffectKind kind, BgraImage sample, const PixelRect& sample_rect,
                                           const PixelRect& r, std::uint32_t block,
                                           const std::function<bool(std::uint32_t, std::uint32_t)>& inside) {
    if (kind == EffectKind::Blur) {
        const std::uint32_t radius = effect_blur_radius(block);
        for (int pass = 0; pass < 3; ++pass) raster::box_blur_bgra(sample, radius);
    }
    BgraImage out = raster::new_bgra_image(r);
    std::unordered_map<std::uint64_t, std::array<std::uint8_t, 3>> cell_colours;
    for (std::uint32_t y = r.y; y < r.y + r.height; ++y) {
        for (std::uint32_t x = r.x; x < r.x + r.width; ++x) {
            if (!inside(x, y)) continue;
            std::uint8_t* to = out.pixels.data() + offset(x - r.x, y - r.y, r.width);
            if (kind == EffectKind::Mosaic) {
                const std::uint32_t cx = round_down(x, block), cy = round_down(y, block);
                const std::uint64_t key = (std::uint64_t{cx} << 32) | cy;
                auto found = cell_colours.find(key);
                if (found == cell_colours.end()) {
                    const auto cell = raster::intersect_pixel_rects({cx, cy, block, block}, sample_rect);
                    if (!cell) return raster::render_error(core::ErrorKind::internal, "马赛克采样范围没有交集");
                    found = cell_colours.emplace(key, mean_colour(sample, sample_rect, *cell)).first;
                }
                std::copy(found->second.begin(), found->second.end(), to);
            } else {
                if (!raster::intersect_pixel_rects({x, y, 1, 1}, sample_rect)) continue;
                std::copy_n(sample.pixels.data() + offset(x - sample_rect.x, y - sample_rect.y, sample.width), 3, to);
            }
            to[3] = 255;
        }
    }
    return out;
}

PixelRect mosaic_grid_rect(const PixelRect& r, std::uint32_t block, const PixelRect& canvas) {
    const std::uint32_t left = round_down(r.x, block), top = round_down(r.y, block);
    const auto ceil_to = [&](std::uint64_t value) { return (value + block - 1) / block * block; };
    const std::uint64_t right = std::min<std::uint64_t>(canvas.width, ceil_to(std::uint64_t{r.x} + r.width));
    const std::uint64_t bottom = std::min<std::uint64_t>(canvas.height, ceil_to(std::uint64_t{r.y} + r.height));
    return {left, top, static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

std::vector<MosaicCell> mosaic_cells(const BgraImage& grid_image, const PixelRect& grid, const PixelRect& r,
                                     std::uint32_t block) {
    std::vector<MosaicCell> cells;
    for (std::uint32_t y = grid.y; y < grid.y + grid.height; y += block) {
        for (std::uint32_t x = grid.x; x < grid.x + grid.width; x += block) {
            const PixelRect cell{x, y, std::min(block, grid.x + grid.width - x), std::min(block, grid.y + grid.height - y)};
            const auto colour = mean_colour(grid_image, grid, cell);
            const auto clipped = raster::intersect_pixel_rects(cell, r);
            if (!clipped) continue;
            cells.push_back({*clipped, colour[0] | (std::uint32_t{colour[1]} << 8) | (std::uint32_t{colour[2]} << 16)});
        }
    }
    return cells;
}

std::vector<MultiplyTileRects> multiply_tile_rects(const PixelRect& r, const PixelRect& canvas) {
    std::vector<MultiplyTileRects> tiles;
    if (r.width == 0 || r.height == 0) return tiles;
    const std::uint64_t right = std::uint64_t{r.x} + r.width, bottom = std::uint64_t{r.y} + r.height;
    for (std::uint64_t y = round_down(r.y, kMultiplyTileSize); y < bottom; y += kMultiplyTileSize) {
        for (std::uint64_t x = round_down(r.x, kMultiplyTileSize); x < right; x += kMultiplyTileSize) {
            const PixelRect cell{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), kMultiplyTileSize,
                                 kMultiplyTileSize};
            const auto core = raster::intersect_pixel_rects(cell, canvas);
            if (!core) continue;
            tiles.push_back({*core, grow_clamped(*core, 1, canvas)});
        }
    }
    return tiles;
}

BgraImage multiply_tile_image(BgraImage source, std::uint32_t colour) {
    const std::uint32_t marker[3] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
    for (std::size_t i = 0; i + 3 < source.pixels.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            source.pixels[i + c] = static_cast<std::uint8_t>(source.pixels[i + c] * marker[c] / 255);
    return source;
}

BgraImage pixel_eraser_image(const BgraImage& source, BgraImage current, const stroke_coverage::CoverageMask& mask,
                             float opacity) {
    const float strength = std::clamp(opacity, 0.0f, 1.0f);
    const std::size_t count = std::min({mask.bytes.size(), source.pixels.size() / 4, current.pixels.size() / 4});
    for (std::size_t i = 0; i < count; ++i) {
        const float w = static_cast<float>(mask.bytes[i]) / 255.0f * strength;
        if (!(w > 0.0f)) continue;
        raster::replace_blend_pixel(current.pixels.data() + i * 4, source.pixels.data() + i * 4, w);
    }
    return current;
}

}  // namespace brivanta::sampling_effects
