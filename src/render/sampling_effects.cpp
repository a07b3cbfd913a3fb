/*
 * Turns pixel rectangles into the images, cells and tiles that mosaic, blur, multiply highlighter
 * and pixel eraser layers are made of. Rectangles are in canvas coordinates, and where an image
 * comes with the rectangle it shows, pixel lookups subtract that rectangle's origin first. A
 * caller settles the block size, renders a sample around the target and gets back either a
 * per-pixel image or a list of averaged cells. Nothing is kept between calls. Block sizes must be
 * nonzero, because the grid rounding divides by them.
 */
#include "render/sampling_effects.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace brivanta::render {

namespace {

// Byte offset from coordinates relative to the image's own origin: with a width of 10, pixel (3,
// 2) starts at (2 * 10 + 3) * 4 = 92. `y` is widened first so that the product isn't computed in
// 32 bits.
std::size_t offset(std::uint32_t x, std::uint32_t y, std::uint32_t width) {
    return (static_cast<std::size_t>(y) * width + x) * 4;
}

// The truncating B, G, R mean over `cell` (canvas coordinates) of an image showing `image_rect`.
std::array<std::uint8_t, 3> mean_colour(const BgraImage& image, const PixelRect& image_rect, const PixelRect& cell) {
    // `cell` must lie within `image_rect`; otherwise the unsigned subtractions below wrap and
    // address the wrong pixels.
    std::uint64_t sums[3] = {0, 0, 0};
    for (std::uint32_t y = cell.y; y < cell.y + cell.height; ++y) {
        const std::uint8_t* p = image.pixels.data() + offset(cell.x - image_rect.x, y - image_rect.y, image.width);
        for (std::uint32_t x = 0; x < cell.width; ++x, p += 4)
            for (int c = 0; c < 3; ++c) sums[c] += p[c];
    }
    // The cell needs at least one pixel, or this count is a zero divisor. Two pixels with blue 10
    // and 13 give 23 / 2 = 11.
    const std::uint64_t n = cell.area();
    return {static_cast<std::uint8_t>(sums[0] / n), static_cast<std::uint8_t>(sums[1] / n),
            static_cast<std::uint8_t>(sums[2] / n)};
}

std::uint32_t round_down(std::uint32_t value, std::uint32_t block) { return value / block * block; }

// The smallest rectangle holding every inside pixel of `area` (a part of R), if any.
std::optional<PixelRect> inside_bounds(std::span<const std::uint8_t> inside, const PixelRect& r, const PixelRect& area) {
    // The bounds start inverted, so the first row with an inside pixel sets them all, and an area
    // without one is recognised at the end by `right <= left`.
    std::uint32_t left = area.x + area.width, right = area.x, top = area.y + area.height, bottom = area.y;
    for (std::uint32_t y = area.y; y < area.y + area.height; ++y) {
        // The mask is laid out over R, so rows are R's width apart even though only the area's
        // columns are scanned.
        const std::uint8_t* row = inside.data() + static_cast<std::size_t>(y - r.y) * r.width + (area.x - r.x);
        const std::uint8_t* first = std::find_if(row, row + area.width, [](std::uint8_t b) { return b != 0; });
        if (first == row + area.width) continue;
        // Searching backwards and taking base() yields one past the last nonzero byte. For a row 0
        // 0 1 0 1 0 at area.x = 10, first is 2 and last is 5, so left becomes 12 and right 15, a
        // width of 3.
        const std::uint8_t* last = std::find_if(std::make_reverse_iterator(row + area.width), std::make_reverse_iterator(first),
                                                [](std::uint8_t b) { return b != 0; }).base();
        left = std::min(left, area.x + static_cast<std::uint32_t>(first - row));
        right = std::max(right, area.x + static_cast<std::uint32_t>(last - row));
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (right <= left) return std::nullopt;
    return PixelRect{left, top, right - left, bottom - top};
}

}  // namespace

// The result is at least 2, even for a stored size of 0, so it can serve as the divisor in the
// grid rounding.
std::uint32_t effect_block_size(std::uint32_t block_size) {
    if (block_size < 3) return 2;
    return std::min<std::uint32_t>(block_size, 64);
}

// Three passes of this radius reach at most 3 * (block / 3) pixels, or 3 pixels for a block of 2.
// A sample margin of two blocks therefore holds everything they read.
std::uint32_t effect_blur_radius(std::uint32_t block) { return std::max<std::uint32_t>(1, block / 3); }

// Edges are computed in 64 bits because x + width + margin can pass the 32-bit range. With x = 5,
// width = 10, margin = 8 and a canvas from 0 to 20, left stops at 0 and right at 20 instead of 23.
PixelRect grow_clamped(const PixelRect& rect, std::uint32_t margin, const PixelRect& canvas) {
    const std::uint64_t left = rect.x > margin ? rect.x - margin : 0;
    const std::uint64_t top = rect.y > margin ? rect.y - margin : 0;
    const std::uint64_t right = std::min<std::uint64_t>(std::uint64_t{rect.x} + rect.width + margin,
                                                        std::uint64_t{canvas.x} + canvas.width);
    const std::uint64_t bottom = std::min<std::uint64_t>(std::uint64_t{rect.y} + rect.height + margin,
                                                         std::uint64_t{canvas.y} + canvas.height);
    const std::uint64_t l = std::max<std::uint64_t>(left, canvas.x), t = std::max<std::uint64_t>(top, canvas.y);
    // A rectangle that misses the canvas becomes an empty one; subtracting here would wrap to a
    // huge size.
    if (right <= l || bottom <= t) return {static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(t), 0, 0};
    return {static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(right - l),
            static_cast<std::uint32_t>(bottom - t)};
}

core::Result<BgraImage> build_effect_image(EffectKind kind, BgraImage sample, const PixelRect& sample_rect,
                                           const PixelRect& r, std::uint32_t block, std::span<const std::uint8_t> inside) {
    BgraImage out = new_bgra_image(r);
    // A mask of the wrong size is treated like an empty R, since `is_inside` indexes it without a
    // bounds check.
    if (r.area() == 0 || inside.size() != r.area()) return out;  // no inside pixels to fill
    const auto is_inside = [&](std::uint32_t x, std::uint32_t y) {
        return inside[static_cast<std::size_t>(y - r.y) * r.width + (x - r.x)] != 0;
    };
    if (kind == EffectKind::Blur) {
        // Only pixels under inside pixels of R are read, so the blur goes no further than they
        // need; they come out exactly as from a blur of the whole sample.
        const auto readable = core::intersect(r, sample_rect);
        const auto read = readable ? inside_bounds(inside, r, *readable) : std::nullopt;
        if (!read) return out;
        // The blur works on the sample's own pixels, so the canvas rectangle is shifted to the
        // sample's origin. `sample` was taken by value and can be blurred in place.
        const PixelRect needed{read->x - sample_rect.x, read->y - sample_rect.y, read->width, read->height};
        box_blur_bgra_passes(sample, effect_blur_radius(block), 3, needed);
        for (std::uint32_t y = read->y; y < read->y + read->height; ++y) {
            const std::uint8_t* from = sample.pixels.data() + offset(read->x - sample_rect.x, y - sample_rect.y, sample.width);
            std::uint8_t* to = out.pixels.data() + offset(read->x - r.x, y - r.y, r.width);
            for (std::uint32_t x = read->x; x < read->x + read->width; ++x, from += 4, to += 4) {
                // `read` is only a bounding box, so it can still hold pixels outside the shape;
                // these keep what the new image started with.
                if (!is_inside(x, y)) continue;
                std::copy_n(from, 3, to);
                to[3] = 255;
            }
        }
        return out;
    }
    // Rows run top to bottom, so the cells of one block row are remembered until the next begins.
    const std::uint32_t first_cell = round_down(r.x, block);
    std::vector<std::optional<std::array<std::uint8_t, 3>>> row_cells;
    std::uint32_t cells_top = 0;
    for (std::uint32_t y = r.y; y < r.y + r.height; ++y) {
        const std::uint32_t cy = round_down(y, block);
        // The emptiness test is needed for the first row: `cells_top` starts at 0, which is also
        // the block row of an R at the top of the canvas.
        if (row_cells.empty() || cy != cells_top) {
            // One slot per block column touched by R. For r.x = 10, width 20 and block 8, the
            // first cell is at 8 and the last pixel at 29, giving 21 / 8 + 1 = 3 slots, for cells
            // at 8, 16 and 24.
            row_cells.assign((r.x + r.width - 1 - first_cell) / block + 1, std::nullopt);
            cells_top = cy;
        }
        std::uint8_t* to = out.pixels.data() + offset(0, y - r.y, r.width);
        for (std::uint32_t x = r.x; x < r.x + r.width; ++x, to += 4) {
            if (!is_inside(x, y)) continue;
            const std::uint32_t cx = round_down(x, block);
            auto& colour = row_cells[(cx - first_cell) / block];
            if (!colour) {
                // The cell may extend past R, and its mean takes in those pixels too, as far as
                // the sample reaches. It is computed at the first inside pixel that needs it, so
                // cells without one cost nothing.
                const auto cell = core::intersect({cx, cy, block, block}, sample_rect);
                if (!cell) return render_error(core::ErrorKind::internal, "马赛克采样范围没有交集");
                colour = mean_colour(sample, sample_rect, *cell);
            }
            std::copy(colour->begin(), colour->end(), to);
            to[3] = 255;
        }
    }
    return out;
}

// Only the canvas's width and height are read, so it is taken to start at 0, and R must lie within
// it or right - left wraps. For r.x = 10, width 20, block 8 and a canvas 28 wide, left is 8 and
// right is min(28, 32) = 28.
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
            // The last column and row may be narrower than a block where the canvas cut the grid.
            // Stepping by `block` from the grid's origin stays aligned because that origin was
            // rounded down.
            const PixelRect cell{x, y, std::min(block, grid.x + grid.width - x), std::min(block, grid.y + grid.height - y)};
            // The mean is taken before clipping, so a cell's colour doesn't depend on how much of
            // it R covers.
            const auto colour = mean_colour(grid_image, grid, cell);
            const auto clipped = core::intersect(cell, r);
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
    // Tiles are whole grid cells, not cut to R, so two strokes in the same cell get equal
    // rectangles and can share a tile. An R from x = 2000 to 2100 touches the columns at 0 and
    // 2048.
    for (std::uint64_t y = round_down(r.y, kMultiplyTileSize); y < bottom; y += kMultiplyTileSize) {
        for (std::uint64_t x = round_down(r.x, kMultiplyTileSize); x < right; x += kMultiplyTileSize) {
            const PixelRect cell{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), kMultiplyTileSize,
                                 kMultiplyTileSize};
            const auto core = core::intersect(cell, canvas);
            if (!core) continue;
            tiles.push_back({*core, grow_clamped(*core, 1, canvas)});
        }
    }
    return tiles;
}

BgraImage multiply_tile_image(BgraImage source, std::uint32_t colour) {
    // The marker is unpacked in the byte order of the pixels, blue first. A channel of 200 under a
    // marker channel of 128 becomes 25600 / 255 = 100, while 255 leaves it unchanged; alpha isn't
    // touched.
    const std::uint32_t marker[3] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
    for (std::size_t i = 0; i + 3 < source.pixels.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            source.pixels[i + c] = static_cast<std::uint8_t>(source.pixels[i + c] * marker[c] / 255);
    return source;
}

BgraImage pixel_eraser_image(const BgraImage& source, BgraImage current, const CoverageMask& mask,
                             float opacity) {
    const float strength = std::clamp(opacity, 0.0f, 1.0f);
    // The shortest of the three buffers sets the range, so pixels past it keep their current
    // value.
    const std::size_t count = std::min({mask.bytes.size(), source.pixels.size() / 4, current.pixels.size() / 4});
    for (std::size_t i = 0; i < count; ++i) {
        const float w = static_cast<float>(mask.bytes[i]) / 255.0f * strength;
        // Written as a negated comparison so that a NaN opacity, which clamp passes through, also
        // skips the pixel. Coverage 128 at opacity 0.5 gives a weight of about 0.25.
        if (!(w > 0.0f)) continue;
        replace_blend_pixel(current.pixels.data() + i * 4, source.pixels.data() + i * 4, w);
    }
    return current;
}

}  // namespace brivanta::render
