/*
 * Cuts the edge bands of a framed output into tiles, draws content over shadow for a tile, and
 * lays a tile on its backdrop. Rectangles are in output pixels, while buffers are indexed from the
 * tile's own top-left corner, row by row, four bytes a pixel. The shadow comes from the layer
 * renderer, and each content pixel is then blended over it. Compositing on the backdrop leaves the
 * pixels it handles opaque, so clear_tile_rect has to run before it: clearing afterwards would
 * leave transparent holes instead of backdrop.
 */
#include "selection_finish/preview_tiles.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "selection_finish/rounded_shape.hpp"

namespace brivanta::selection_finish {
namespace {

void cut_band(std::vector<TileRect>& tiles, const TileRect& band) {
    if (band.width == 0 || band.height == 0) return;
    // A band whose far edge leaves the u32 range counts as empty.
    if (std::uint64_t{band.x} + band.width > 0xFFFFFFFFu || std::uint64_t{band.y} + band.height > 0xFFFFFFFFu) return;
    // The step is the size of the tile just cut, so the offset lands exactly on the band's end:
    // 10000 rows give 4096, 4096 and 1808. A fixed step of 4096 could wrap a 32-bit offset back to
    // 0 for a height near the limit.
    for (std::uint32_t dy = 0; dy < band.height; dy += std::min(kMaxTileSide, band.height - dy)) {
        const std::uint32_t rows = std::min(kMaxTileSide, band.height - dy);
        for (std::uint32_t dx = 0; dx < band.width; dx += std::min(kMaxTileSide, band.width - dx)) {
            tiles.push_back({band.x + dx, band.y + dy, std::min(kMaxTileSide, band.width - dx), rows});
        }
    }
}

}  // namespace

std::vector<TileRect> split_finish_frame_bands(std::uint32_t width, std::uint32_t height, std::uint32_t thickness) {
    // The first side takes the odd pixel and the second only what is left, so the bands never
    // overlap. Height 5 with thickness 4 gives top 3, bottom 2 and middle 0, and cut_band then
    // drops the empty side bands.
    const std::uint32_t top = std::min(height / 2 + height % 2, thickness);
    const std::uint32_t bottom = std::min(height - top, thickness);
    const std::uint32_t left = std::min(width / 2 + width % 2, thickness);
    const std::uint32_t right = std::min(width - left, thickness);
    const std::uint32_t middle = height - top - bottom;
    std::vector<TileRect> tiles;
    cut_band(tiles, {0, 0, width, top});
    cut_band(tiles, {0, height - bottom, width, bottom});
    cut_band(tiles, {0, top, left, middle});
    cut_band(tiles, {width - right, top, right, middle});
    return tiles;
}

void clear_tile_rect(FinishTile& tile, const TileRect& rect) {
    const auto common = core::intersect(tile.rect, rect);
    if (!common) return;
    for (std::uint32_t y = common->y; y < common->y + common->height; ++y) {
        const std::uint64_t row = std::uint64_t{y - tile.rect.y} * tile.rect.width + (common->x - tile.rect.x);
        // Checked per row, so a buffer that is too short still has its earlier rows cleared and is
        // never written past its end.
        if ((row + common->width) * 4 > tile.pixels.size()) return;
        std::memset(tile.pixels.data() + row * 4, 0, std::size_t{common->width} * 4);
    }
}

Result<std::vector<std::uint8_t>> render_finish_content_tile(SelectionFinishStyle& style, std::uint32_t content_width,
                                                             std::uint32_t content_height, const TileRect& rect,
                                                             std::span<const std::uint8_t> source) {
    BRIVANTA_TRY(const auto plan, plan_selection_finish_output(style, content_width, content_height));
    // This call fails for an empty rectangle, which keeps the divisions by rect.width below
    // defined.
    BRIVANTA_TRY(auto layer, render_selection_finish_shadow_layer(style, content_width, content_height, rect));
    // With a short source, the remaining pixels keep the bare shadow.
    const std::size_t pixels = std::min(layer.pixels.size(), source.size()) / 4;
    for (std::size_t n = 0; n < pixels; ++n) {
        const double column = static_cast<double>(n % rect.width);
        const double row = static_cast<double>(n / rect.width);
        // Coverage is taken at the pixel centre in content coordinates. Pixels in the margin get
        // 0, so their source bytes are ignored and the shadow stays.
        const double c = rounded_corner_coverage(plan.shape, rect.x + column - plan.content.x + 0.5,
                                                 rect.y + row - plan.content.y + 0.5);
        const std::uint8_t* s = source.data() + n * 4;
        const std::uint32_t colour = std::uint32_t{round_alpha(c * s[3])} << 24 | std::uint32_t{s[2]} << 16 |
                                     std::uint32_t{s[1]} << 8 | s[0];
        blend_pixel_over(layer.pixels.data() + n * 4, colour);
    }
    return std::move(layer.pixels);
}

void composite_finish_tile_on_backdrop(FinishTile& tile, std::span<const std::uint8_t> backdrop,
                                       const RoundedContentShape& shape, double offset_x, double offset_y,
                                       std::uint32_t checker_x, std::uint32_t checker_y, bool checkerboard) {
    const std::uint32_t width = std::max(tile.rect.width, 1u);
    const std::size_t pixels = std::min(tile.pixels.size(), backdrop.size()) / 4;
    for (std::size_t n = 0; n < pixels; ++n) {
        const auto u = static_cast<std::uint32_t>(n % width);
        const auto v = static_cast<std::uint32_t>(n / width);
        std::uint32_t under[3];
        if (checkerboard) {
            // The checker offsets shift the phase: with checker_x 10 the first change of square
            // comes at u = 6.
            const bool even = ((std::uint64_t{u} + checker_x) / 16 + (std::uint64_t{v} + checker_y) / 16) % 2 == 0;
            const std::uint32_t grey = even ? 224 : 192;
            const double c = rounded_corner_coverage(shape, offset_x + u + 0.5, offset_y + v + 0.5);
            // Outside the shape k is 119, which leaves 136/255 of the grey, the same dimming as
            // the screen gets: 224 becomes 119 and 192 becomes 102.
            const auto k = static_cast<std::uint32_t>(std::clamp(std::round((1 - c) * 119), 0.0, 4294967295.0));
            const std::uint32_t shade = ((255 - k) * grey + 127) / 255;
            under[0] = under[1] = under[2] = shade;
        } else {
            const std::uint8_t* b = backdrop.data() + n * 4;
            // Colour times alpha times 136 over 255², rounded by adding half the divisor: an
            // opaque 200 becomes 107. A transparent backdrop pixel counts as black.
            for (int c = 0; c < 3; ++c) under[c] = (std::uint32_t{b[c]} * b[3] * 136 + 32512) / 65025;
        }
        std::uint8_t* p = tile.pixels.data() + n * 4;
        const std::uint32_t a = p[3];
        if (a != 255) {
            for (int c = 0; c < 3; ++c) {
                p[c] = a == 0 ? static_cast<std::uint8_t>(under[c])
                              : static_cast<std::uint8_t>((p[c] * a * 255 + under[c] * (255 - a) * 255 + 32512) / 65025);
            }
        }
        p[3] = 255;
    }
}

void blend_pixel_over(std::uint8_t* destination, std::uint32_t colour) {
    const std::uint8_t source[4] = {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
                                    static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 24)};
    if (source[3] == 0) return;
    // In both cases the general rule would give the same bytes, so the copy only saves its
    // divisions.
    if (source[3] == 255 || destination[3] == 0) std::memcpy(destination, source, 4);
    else composite_straight_over(destination, source);
}

}  // namespace brivanta::selection_finish
