#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "selection_finish/rendering.hpp"
#include "selection_finish/style.hpp"

// The tiles the capture canvas previews a framed selection with: the content with its rounded
// corners over its shadow, laid on the dimmed screen or a checkerboard. No tile exceeds
// 4096 × 4096 pixels whatever the selection's size, and a large selection with a small margin
// costs only its edges (the bands). Pure pixel work on straight-alpha BGRA buffers.
namespace brivanta::selection_finish {

inline constexpr std::uint32_t kMaxTileSide = 4096;

// x, y, width, height in pixels of the output (the selection plus its finish margins).
using TileRect = Region;

struct FinishTile {
    TileRect rect;
    // Exactly width × height pixels.
    std::vector<std::uint8_t> pixels;
};

// The tiles of the four bands of `thickness` along the edges of a width × height output: top,
// bottom, left, right, each cut into rows and columns of at most 4096.
std::vector<TileRect> split_finish_frame_bands(std::uint32_t width, std::uint32_t height, std::uint32_t thickness);

// Clears the part of the tile that `rect` covers.
void clear_tile_rect(FinishTile& tile, const TileRect& rect);

// The content's pixels for output rectangle `rect` (`source` holds the content pixels of that
// rectangle, row by row) with rounded corners, over the shadow of the same rectangle.
Result<std::vector<std::uint8_t>> render_finish_content_tile(SelectionFinishStyle& style, std::uint32_t content_width,
                                                             std::uint32_t content_height, const TileRect& rect,
                                                             std::span<const std::uint8_t> source);

// Lays the tile over its backdrop, in place: the screen pixels dimmed to 136/255, or a
// checkerboard of 16-pixel squares (224 and 192) darkened outside the content shape. `offset_x`
// and `offset_y` are the tile's position from the content's top-left corner. Every result pixel
// is opaque.
void composite_finish_tile_on_backdrop(FinishTile& tile, std::span<const std::uint8_t> backdrop,
                                       const RoundedContentShape& shape, double offset_x, double offset_y,
                                       std::uint32_t checker_x, std::uint32_t checker_y, bool checkerboard);

// Blends 0xAARRGGBB over the BGRA pixel `destination` by the integer straight-alpha rule.
void blend_pixel_over(std::uint8_t* destination, std::uint32_t colour);

}  // namespace brivanta::selection_finish
