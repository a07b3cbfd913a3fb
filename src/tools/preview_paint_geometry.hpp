#pragma once

#include <cstdint>
#include <optional>

#include "core/error.hpp"

// Where an image preview's painter fills the canvas around the image and which checkerboard
// tiles it draws behind the visible part of the image, so that transparency shows.
namespace brivanta::tools {

struct PaintRegion {
    bool present = false;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PaintRegion&, const PaintRegion&) = default;
};

struct PreviewMargins {
    PaintRegion top;
    PaintRegion bottom;
    PaintRegion left;
    PaintRegion right;
    friend bool operator==(const PreviewMargins&, const PreviewMargins&) = default;
};

struct ContentRect {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct PaintBounds {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// Tiles (c, r) for first_column ≤ c < end_column and first_row ≤ r < end_row, each covering
// [c × cell, (c + 1) × cell) × [r × cell, (r + 1) × cell) clipped to `area`. Without `area`
// nothing is drawn.
struct CheckerGrid {
    std::optional<PaintBounds> area;
    double cell = 0;
    std::int64_t first_column = 0;
    std::int64_t end_column = 0;
    std::int64_t end_row = 0;
    std::int64_t first_row = 0;
};

// The canvas outside the content: all of it as `top` without content; else the bands above and
// below across the whole width and the sides beside the content. Refused: an empty canvas, and
// empty content or content reaching past the canvas.
core::Result<PreviewMargins> preview_margin_regions(std::uint32_t width, std::uint32_t height,
                                                    const std::optional<ContentRect>& content);

// The checkerboard over the part of the content inside the paint bounds: cells of 16 × `scale`
// pixels, doubled until at most 4,096 tiles are drawn. Refused: bounds or a scale that are not
// finite, a scale not above 0, and empty content or content whose far edges overflow.
core::Result<CheckerGrid> checker_tile_grid(const PaintBounds& bounds, const ContentRect& content, double scale);

}  // namespace brivanta::tools
