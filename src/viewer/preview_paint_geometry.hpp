#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/error.hpp"

// Where an image preview's painter fills the canvas around the image and which checkerboard
// tiles it draws behind the visible part of the image, so that transparency shows.
namespace brivanta::viewer {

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
// nothing is drawn. `column` and `row` are where a walk over the tiles stands (the planners put
// them at the first tile).
struct CheckerGrid {
    std::optional<PaintBounds> area;
    double cell = 0;
    std::int64_t first_column = 0;
    std::int64_t end_column = 0;
    std::int64_t end_row = 0;
    std::int64_t first_row = 0;
    std::int64_t column = 0;
    std::int64_t row = 0;
};

// One tile of a walk in device pixels, with its colour parity (0 or 1); parity 2 ends the walk.
inline constexpr std::uint8_t kNoCheckerCell = 2;
struct CheckerCell {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::uint8_t parity = kNoCheckerCell;
};

// A rectangle in display units (device pixels over the density).
struct DisplayRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    friend bool operator==(const DisplayRect&, const DisplayRect&) = default;
};

// A checkerboard square to fill, in display units, with its colour parity.
struct DisplayCell {
    DisplayRect rect;
    std::uint8_t parity = 0;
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

// The checkerboard behind an image drawn over `display` (device pixels) inside the paint
// `bounds`: cells of 16 × `density` device pixels, doubled until at most 4,096 tiles cover the
// part of the image inside the bounds; no tile when they do not meet. Refused with "Invalid
// preview paint bounds or DPI": bounds whose far edges overflow, a density that is not positive
// and finite, a rectangle that is not finite.
core::Result<CheckerGrid> plan_checkerboard_grid(const PaintBounds& display, const ContentRect& bounds, double density);

// The next tile of the walk with something left inside the area (rows top to bottom, columns left
// to right within a row), or parity 2 once none is left.
CheckerCell next_checkerboard_cell(CheckerGrid& grid);

// A device coordinate in display units: divided by the density in double precision, then narrowed.
float device_to_display_coordinate(double value, float density);

// A device rectangle in display units; "Preview display bounds are not representable" when a value
// is not finite there.
core::Result<DisplayRect> preview_cell_to_display(double x, double y, double width, double height, float density);

// The checkerboard squares behind an image whose device rectangle is `display`, in display units
// and walk order. Every square is converted before any is returned, so a square that cannot be
// shown leaves the whole checkerboard unpainted. Refused: a density that is not positive and finite
// ("Invalid preview display density"), an image rectangle that is not finite or empty ("Invalid
// preview paint source or coordinates"), and the grid's and the conversion's refusals.
core::Result<std::vector<DisplayCell>> plan_preview_checkerboard(const PaintBounds& display, const ContentRect& bounds,
                                                                  float density);

}  // namespace brivanta::viewer
