/*
 * Checks the arithmetic behind painting a preview: the empty regions around the content, and the
 * grid of checkerboard tiles under it. Both functions work on plain numbers, so no window is
 * needed. Impossible sizes, bounds or scales give one shared error, while content that is merely
 * out of view is a success with no area. The tile tests recompute the clipped area themselves and
 * compare the grid with it.
 */
#include "tools/preview_paint_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brivanta::tools {
namespace {

// The margin and the tile functions must both report this same text.
constexpr char kError[] = "Invalid preview paint bounds or DPI";

TEST(PreviewMarginRegions, TheCanvasAroundTheContent) {
    // Top and bottom take the full canvas width; left and right take just the content's height, so
    // no corner is painted twice. Here the bottom starts at 20 + 60 = 80 and the right at 10 + 80
    // = 90.
    const auto around = preview_margin_regions(100, 100, ContentRect{10, 20, 80, 60});
    ASSERT_TRUE(around);
    EXPECT_EQ(around->top, (PaintRegion{true, 0, 0, 100, 20}));
    EXPECT_EQ(around->bottom, (PaintRegion{true, 0, 80, 100, 20}));
    EXPECT_EQ(around->left, (PaintRegion{true, 0, 20, 10, 60}));
    EXPECT_EQ(around->right, (PaintRegion{true, 90, 20, 10, 60}));

    const auto full = preview_margin_regions(100, 50, ContentRect{0, 0, 100, 50});
    ASSERT_TRUE(full);
    EXPECT_FALSE(full->top.present || full->bottom.present || full->left.present || full->right.present);

    // With no content the whole canvas is reported as the top region, and the other three are
    // absent.
    const auto none = preview_margin_regions(30, 40, std::nullopt);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->top, (PaintRegion{true, 0, 0, 30, 40}));
    EXPECT_FALSE(none->bottom.present || none->left.present || none->right.present);
}

TEST(PreviewMarginRegions, BadSizesAreRefused) {
    const std::uint32_t big = std::numeric_limits<std::uint32_t>::max();
    struct Case {
        std::uint32_t width, height;
        std::optional<ContentRect> content;
    };
    // Two cases pass the edge by one: 50 + 51 = 101 and 95 + 6 = 101 on a canvas of 100. In the
    // last, 4,294,967,295 + 2 would wrap to 1 in 32 bits and look as if it fitted, so the sum
    // needs a wider type.
    const Case cases[] = {{0, 10, std::nullopt}, {10, 0, std::nullopt}, {100, 100, ContentRect{10, 10, 0, 5}},
                          {100, 100, ContentRect{10, 10, 5, 0}}, {100, 100, ContentRect{50, 0, 51, 10}},
                          {100, 100, ContentRect{0, 95, 10, 6}}, {big, big, ContentRect{big, 0, 2, 1}}};
    for (const auto& c : cases) {
        const auto margins = preview_margin_regions(c.width, c.height, c.content);
        ASSERT_FALSE(margins);
        EXPECT_EQ(margins.error().message().en, kError);
        EXPECT_EQ(margins.error().message().zh, "预览绘制范围或DPI无效");
    }
}

TEST(CheckerTileGrid, TilesCoverTheVisibleContentWithinTheTileBudget) {
    struct Case {
        PaintBounds bounds;
        ContentRect content;
        double scale;
        double cell;
    };
    // The expected cell starts at 16 × scale and doubles until the grid has at most 4,096 tiles.
    // For 2000 × 2000 at scale 1, a cell of 16 needs 125 × 125 = 15,625 tiles, while 32 needs 63 ×
    // 63 = 3,969. In the last case 1024 would still need 98 × 98 = 9,604, so the cell grows to
    // 2048.
    const Case cases[] = {
        {{0, 0, 640, 640}, {0, 0, 640, 640}, 1, 16},
        {{0, 0, 2000, 2000}, {0, 0, 2000, 2000}, 1, 32},
        {{100.5, 7, 700, 300}, {50, 0, 600, 400}, 1, 16},
        {{-50, -20, 5000, 90}, {30, 10, 3000, 70}, 1.5, 24},
        {{0, 0, 1e6, 1e6}, {0, 0, 100000, 100000}, 2, 2048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const auto grid = checker_tile_grid(c.bounds, c.content, c.scale);
        ASSERT_TRUE(grid) << grid.error().message().en;
        ASSERT_TRUE(grid->area);
        EXPECT_EQ(grid->cell, c.cell);
        // The tiles are those a half-open cell shares with the clipped area.
        const double left = std::max(c.bounds.left, double(c.content.x)), right = std::min(c.bounds.right, double(c.content.x) + c.content.width);
        const double top = std::max(c.bounds.top, double(c.content.y)), bottom = std::min(c.bounds.bottom, double(c.content.y) + c.content.height);
        // Rounding the start down and the end up keeps partly covered tiles. In the third case the
        // columns run from floor(100.5 / 16) = 6 up to, but not including, ceil(650 / 16) = 41.
        EXPECT_EQ(grid->first_column, static_cast<std::int64_t>(std::floor(left / c.cell)));
        EXPECT_EQ(grid->end_column, static_cast<std::int64_t>(std::ceil(right / c.cell)));
        EXPECT_EQ(grid->first_row, static_cast<std::int64_t>(std::floor(top / c.cell)));
        EXPECT_EQ(grid->end_row, static_cast<std::int64_t>(std::ceil(bottom / c.cell)));
        EXPECT_LE((grid->end_column - grid->first_column) * (grid->end_row - grid->first_row), 4'096);
        EXPECT_EQ(grid->area->left, left);
        EXPECT_EQ(grid->area->bottom, bottom);
    }
    const auto tiles = checker_tile_grid({0, 0, 2000, 2000}, {0, 0, 2000, 2000}, 1);
    ASSERT_TRUE(tiles);
    EXPECT_EQ((tiles->end_column - tiles->first_column) * (tiles->end_row - tiles->first_row), 63 * 63);
}

TEST(CheckerTileGrid, ContentOutsideTheBoundsDrawsNothing) {
    // The content starts at x = 200, past the right bound of 100. The cell is still reported, as
    // 16 × 2.
    const auto grid = checker_tile_grid({0, 0, 100, 100}, {200, 0, 50, 50}, 2);
    ASSERT_TRUE(grid);
    EXPECT_FALSE(grid->area);
    EXPECT_EQ(grid->cell, 32);
}

TEST(CheckerTileGrid, BadBoundsAndScalesAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::uint32_t big = std::numeric_limits<std::uint32_t>::max();
    struct Case {
        PaintBounds bounds;
        ContentRect content;
        double scale;
    };
    // NaN is listed apart because it fails every ordered comparison, so a test such as scale <= 0
    // lets it through. The scale 1e308 is finite, but sixteen times it overflows a double to
    // infinity. The content at the largest 32-bit x ends one past what 32 bits hold.
    const Case cases[] = {{{0, 0, 10, 10}, {0, 0, 10, 10}, 0},     {{0, 0, 10, 10}, {0, 0, 10, 10}, -1},
                          {{0, 0, 10, 10}, {0, 0, 10, 10}, nan},   {{0, 0, 10, 10}, {0, 0, 0, 10}, 1},
                          {{0, 0, 10, 10}, {0, 0, 10, 0}, 1},      {{nan, 0, 10, 10}, {0, 0, 10, 10}, 1},
                          {{0, 0, inf, 10}, {0, 0, 10, 10}, 1},    {{0, 0, 10, 10}, {big, 0, 1, 10}, 1},
                          {{0, 0, 10, 10}, {0, 0, 10, 10}, 1e308}};
    for (const auto& c : cases) {
        const auto grid = checker_tile_grid(c.bounds, c.content, c.scale);
        ASSERT_FALSE(grid);
        EXPECT_EQ(grid.error().message().en, kError);
    }
}

}  // namespace
}  // namespace brivanta::tools
