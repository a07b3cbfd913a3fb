/*
 * Splits a preview canvas into the bands around the image and picks a checkerboard grid coarse
 * enough to stay under a tile cap. Both entry points reject bad input first and keep no state
 * between calls. checker_tile_grid clips the paint bounds to the content, asks cell_span for the
 * column and row ranges, and retries with a doubled cell until the tile count fits.
 */
#include "tools/preview_paint_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::tools {
namespace {

constexpr double kIndexLimit = 1125899906842624.0;  // 2^50
constexpr std::int64_t kTileLimit = 4'096;

core::Error paint_error() { return core::Error::bad_input({"预览绘制范围或DPI无效", "Invalid preview paint bounds or DPI"}); }

// The sum is taken in 64 bits, so two large 32-bit values cannot wrap round and pass.
bool fits(std::uint32_t at, std::uint32_t length, std::uint32_t limit) { return std::uint64_t{at} + length <= limit; }

struct Span {
    std::int64_t first = 0;
    std::int64_t end = 0;
};

// The cells along one axis that [low, high) touches; none when an index passes 2^50.
std::optional<Span> cell_span(double low, double high, double cell) {
    const double f = std::floor(low / cell);
    const double e0 = std::ceil(high / cell);
    if (!(std::abs(f) <= kIndexLimit) || !(std::abs(e0) <= kIndexLimit)) return std::nullopt;
    double first = f;
    double end = 0;
    // Division can round across a cell border, so the result is checked by multiplying back: a
    // start that was rounded up steps back one cell, and below, an end that was rounded down gains
    // one.
    if (low < f * cell && f > 0) {
        first = f - 1;
        end = std::max(e0, f);
    } else {
        end = std::max(e0, f + 1);
    }
    if (high > end * cell) end += 1;
    if (!(std::abs(first) <= kIndexLimit) || !(std::abs(end) <= kIndexLimit)) return std::nullopt;
    return Span{static_cast<std::int64_t>(first), static_cast<std::int64_t>(end)};
}

}  // namespace

core::Result<PreviewMargins> preview_margin_regions(std::uint32_t width, std::uint32_t height,
                                                    const std::optional<ContentRect>& content) {
    if (width == 0 || height == 0) return paint_error();
    PreviewMargins margins;
    if (!content) {
        margins.top = {true, 0, 0, width, height};
        return margins;
    }
    const auto& c = *content;
    if (c.width == 0 || c.height == 0 || !fits(c.x, c.width, width) || !fits(c.y, c.height, height)) return paint_error();
    const std::uint32_t right = c.x + c.width;
    const std::uint32_t bottom = c.y + c.height;
    // On a 100 × 80 canvas with content 50 × 40 at (10, 20), top is 100 × 20 at (0, 0), bottom 100
    // × 20 at (0, 60), left 10 × 40 at (0, 20) and right 40 × 40 at (60, 20): no overlap and no
    // gap.
    margins.top = {c.y != 0, 0, 0, width, c.y};
    margins.bottom = {bottom != height, 0, bottom, width, height - bottom};
    margins.left = {c.x != 0, 0, c.y, c.x, c.height};
    margins.right = {right != width, right, c.y, width - right, c.height};
    return margins;
}

core::Result<CheckerGrid> checker_tile_grid(const PaintBounds& bounds, const ContentRect& content, double scale) {
    const std::uint32_t limit = std::numeric_limits<std::uint32_t>::max();
    if (!std::isfinite(bounds.left) || !std::isfinite(bounds.top) || !std::isfinite(bounds.right) ||
        !std::isfinite(bounds.bottom) || content.width == 0 || content.height == 0 || !fits(content.x, content.width, limit) ||
        !fits(content.y, content.height, limit) || !std::isfinite(scale) || !(scale > 0))
        return paint_error();
    double cell = 16 * scale;
    if (!std::isfinite(cell) || cell == 0) return paint_error();
    const double x = content.x, y = content.y;
    const PaintBounds area{std::max(bounds.left, x), std::max(bounds.top, y), std::min(bounds.right, x + content.width),
                           std::min(bounds.bottom, y + content.height)};
    // Content wholly outside the paint bounds is a success without an area, not an error.
    if (area.left >= area.right || area.top >= area.bottom) return CheckerGrid{std::nullopt, cell, 0, 0, 0, 0};
    // For a 1920 × 1080 area at the origin and scale 1, cell 16 needs 120 × 68 tiles, which is too
    // many; cell 32 needs 60 × 34 = 2,040 and is returned.
    for (; std::isfinite(cell); cell *= 2) {
        const auto columns = cell_span(area.left, area.right, cell);
        const auto rows = cell_span(area.top, area.bottom, cell);
        if (!columns || !rows) continue;
        const std::int64_t across = columns->end - columns->first;
        const std::int64_t down = rows->end - rows->first;
        // Both are below 2^51, so the product is checked by division rather than computed.
        if (across > 0 && down > 0 && across <= kTileLimit / down)
            return CheckerGrid{area, cell, columns->first, columns->end, rows->end, rows->first};
    }
    return paint_error();
}

}  // namespace brivanta::tools
