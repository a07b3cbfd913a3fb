/*
 * Splits the canvas around the content into up to four fill rectangles, and plans and walks the
 * checkerboard tiles drawn behind the content. A planner clips the paint bounds to the content and
 * hands the overlap to fit_grid, which picks a cell size and index ranges. next_checkerboard_cell
 * then yields one clipped tile per call, moving the cursor held inside the CheckerGrid, so one
 * grid serves one walk at a time. plan_preview_checkerboard runs that walk to its end and converts
 * each tile to display units.
 */
#include "viewer/preview_paint_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::viewer {
namespace {

// Doubles hold every integer up to 2^53, so under this limit an index, its neighbours one cell
// away and the cast to int64 are all exact.
constexpr double kIndexLimit = 1125899906842624.0;  // 2^50
constexpr std::int64_t kTileLimit = 4'096;

core::Error paint_error() { return core::Error::bad_input({"预览绘制范围或DPI无效", "Invalid preview paint bounds or DPI"}); }

// The sum is taken in 64 bits because a 32-bit one could wrap and pass: 4294967295 + 2 would come
// out as 1.
bool fits(std::uint32_t at, std::uint32_t length, std::uint32_t limit) { return std::uint64_t{at} + length <= limit; }

struct Span {
    std::int64_t first = 0;
    std::int64_t end = 0;
};

// The cells along one axis that [low, high) touches; none when an index passes 2^50.
std::optional<Span> cell_span(double low, double high, double cell) {
    // The quotients are rounded, so floor and ceil can land one cell inside the range; the steps
    // below compare with the real edges and widen the span where needed. With low 10, high 40 and
    // cell 16, f is 0 and e0 is 3, which gives cells 0 to 2.
    const double f = std::floor(low / cell);
    const double e0 = std::ceil(high / cell);
    // Written as !(x <= limit) so that NaN is turned away along with infinity and oversized
    // values.
    if (!(std::abs(f) <= kIndexLimit) || !(std::abs(e0) <= kIndexLimit)) return std::nullopt;
    double first = f;
    double end = 0;
    // low lies before the edge that floor chose, so the span starts one cell earlier. Both
    // branches keep end at least one past first, so a span is never empty.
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

// The grid over a non-empty `area`, its cell side doubled from `cell` until it fits the budget.
core::Result<CheckerGrid> fit_grid(const PaintBounds& area, double cell) {
    // cell must be above 0, or doubling would not change it. A side that breaks the index limit is
    // doubled just like one that gives too many tiles, and the loop gives up once the side
    // overflows to infinity. A 1920 × 1080 area at the origin with cell 16 needs 120 × 68 = 8160
    // tiles, so it gets cell 32 with 60 × 34 = 2040.
    for (; std::isfinite(cell); cell *= 2) {
        const auto columns = cell_span(area.left, area.right, cell);
        const auto rows = cell_span(area.top, area.bottom, cell);
        if (!columns || !rows) continue;
        const std::int64_t across = columns->end - columns->first;
        const std::int64_t down = rows->end - rows->first;
        // Both are below 2^51, so the product is checked by division rather than computed.
        if (across > 0 && down > 0 && across <= kTileLimit / down)
            return CheckerGrid{area, cell, columns->first, columns->end, rows->end, rows->first, columns->first, rows->first};
    }
    return paint_error();
}

// The larger (or smaller) of a clip edge and a tile edge; a tile edge that is not a number is the clip's.
double clip_low(double clip, double edge) { return std::isnan(edge) ? clip : std::max(clip, edge); }
double clip_high(double clip, double edge) { return std::isnan(edge) ? clip : std::min(clip, edge); }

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
    // fits() has shown that both sums stay within the canvas, so they cannot wrap and the
    // subtractions below cannot go under zero. A 100 × 80 canvas with content 50 × 40 at (10, 20)
    // gives top 100 × 20, bottom 100 × 20 from y 60, left 10 × 40 and right 40 × 40 from x 60.
    const std::uint32_t right = c.x + c.width;
    const std::uint32_t bottom = c.y + c.height;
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
    const double cell = 16 * scale;
    // A huge finite scale can still overflow to infinity in the product.
    if (!std::isfinite(cell) || cell == 0) return paint_error();
    const double x = content.x, y = content.y;
    const PaintBounds area{std::max(bounds.left, x), std::max(bounds.top, y), std::min(bounds.right, x + content.width),
                           std::min(bounds.bottom, y + content.height)};
    // No overlap is a success without an area, which the walk reads as no tiles.
    if (area.left >= area.right || area.top >= area.bottom) return CheckerGrid{std::nullopt, cell};
    return fit_grid(area, cell);
}

core::Result<CheckerGrid> plan_checkerboard_grid(const PaintBounds& display, const ContentRect& bounds, double density) {
    const std::uint32_t limit = std::numeric_limits<std::uint32_t>::max();
    if (!fits(bounds.x, bounds.width, limit) || !fits(bounds.y, bounds.height, limit) || !std::isfinite(density) ||
        !(density > 0) || !std::isfinite(display.left) || !std::isfinite(display.top) || !std::isfinite(display.right) ||
        !std::isfinite(display.bottom))
        return paint_error();
    // An infinite cell is not refused at this point: if there is an overlap, the loop in fit_grid
    // never starts and its error is returned.
    const double cell = 16 * density;
    if (cell == 0) return paint_error();
    const double x = bounds.x, y = bounds.y;
    const PaintBounds area{std::max(display.left, x), std::max(display.top, y),
                           std::min(display.right, x + bounds.width), std::min(display.bottom, y + bounds.height)};
    if (!(area.left < area.right) || !(area.top < area.bottom)) return CheckerGrid{std::nullopt, cell};
    return fit_grid(area, cell);
}

CheckerCell next_checkerboard_cell(CheckerGrid& grid) {
    if (!grid.area) return {};
    const PaintBounds& clip = *grid.area;
    while (grid.row < grid.end_row) {
        const std::int64_t c = grid.column;
        const std::int64_t r = grid.row;
        // The cursor moves on before the tile is clipped, so both the skip and the return below
        // leave the grid at the following tile.
        if (++grid.column >= grid.end_column) {
            grid.column = grid.first_column;
            ++grid.row;
        }
        const double left = clip_low(clip.left, static_cast<double>(c) * grid.cell);
        const double right = clip_high(clip.right, static_cast<double>(c + 1) * grid.cell);
        const double top = clip_low(clip.top, static_cast<double>(r) * grid.cell);
        const double bottom = clip_high(clip.bottom, static_cast<double>(r + 1) * grid.cell);
        // A cell that cell_span added for rounding may have nothing left after clipping; it is
        // passed over, not returned without a size.
        if (!(right > left) || !(bottom > top)) continue;
        // Parity comes from the absolute indices, so at one cell size a tile keeps its colour
        // however the area is clipped. The lowest bit also works for negative indices: (-1, 0)
        // gives 1 and (-1, -1) gives 0.
        return {left, top, right - left, bottom - top, static_cast<std::uint8_t>((c ^ r) & 1)};
    }
    return {};
}

float device_to_display_coordinate(double value, float density) {
    return static_cast<float>(value / static_cast<double>(density));
}

core::Result<DisplayRect> preview_cell_to_display(double x, double y, double width, double height, float density) {
    // Width and height are narrowed on their own, not taken from converted edges, so x + width can
    // differ from the next tile's x by float rounding.
    const DisplayRect rect{device_to_display_coordinate(x, density), device_to_display_coordinate(y, density),
                           device_to_display_coordinate(width, density), device_to_display_coordinate(height, density)};
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) || !std::isfinite(rect.height))
        return core::Error::bad_input({"预览显示边界无法表示", "Preview display bounds are not representable"});
    return rect;
}

core::Result<std::vector<DisplayCell>> plan_preview_checkerboard(const PaintBounds& display, const ContentRect& bounds,
                                                                  float density) {
    if (!std::isfinite(density) || !(density > 0))
        return core::Error::bad_input({"预览显示密度无效", "Invalid preview display density"});
    // An empty display is an error here, while plan_checkerboard_grid would answer it with a grid
    // that has no area.
    if (!std::isfinite(display.left) || !std::isfinite(display.top) || !std::isfinite(display.right) ||
        !std::isfinite(display.bottom) || !(display.left < display.right) || !(display.top < display.bottom))
        return core::Error::bad_input({"预览绘制来源或坐标无效", "Invalid preview paint source or coordinates"});
    BRIVANTA_TRY(auto grid, plan_checkerboard_grid(display, bounds, density));
    std::vector<DisplayCell> cells;
    // A grid without an area ends the walk on the first call, so the result is then an empty list
    // and not an error.
    for (CheckerCell cell = next_checkerboard_cell(grid); cell.parity != kNoCheckerCell; cell = next_checkerboard_cell(grid)) {
        BRIVANTA_TRY(auto rect, preview_cell_to_display(cell.x, cell.y, cell.width, cell.height, density));
        cells.push_back({rect, cell.parity});
    }
    return cells;
}

}  // namespace brivanta::viewer
