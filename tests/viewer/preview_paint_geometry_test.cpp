/*
 * Checks the geometry behind painting a preview: the margins around the content, the checkerboard
 * shown behind it, and the change from device pixels to display units. A grid is planned by
 * clipping the content to the visible bounds and choosing a cell size, then a walk yields its
 * cells one by one, and the last step scales them into display rectangles. The grid keeps its own
 * walking position, so a walk uses it up. Bad input gives an error, while content that is merely
 * out of view gives an empty result.
 */
#include "viewer/preview_paint_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace brivanta::viewer {
namespace {

// Shared by the margin, tile grid and checkerboard grid refusals; the display conversions have
// messages of their own.
constexpr char kError[] = "Invalid preview paint bounds or DPI";

TEST(PreviewMarginRegions, TheCanvasAroundTheContent) {
    // The content spans x 10 to 90 and y 20 to 80. Top and bottom take the full canvas width and
    // the sides just the content's height, so the corners are not painted twice.
    const auto around = preview_margin_regions(100, 100, ContentRect{10, 20, 80, 60});
    ASSERT_TRUE(around);
    EXPECT_EQ(around->top, (PaintRegion{true, 0, 0, 100, 20}));
    EXPECT_EQ(around->bottom, (PaintRegion{true, 0, 80, 100, 20}));
    EXPECT_EQ(around->left, (PaintRegion{true, 0, 20, 10, 60}));
    EXPECT_EQ(around->right, (PaintRegion{true, 90, 20, 10, 60}));

    const auto full = preview_margin_regions(100, 50, ContentRect{0, 0, 100, 50});
    ASSERT_TRUE(full);
    EXPECT_FALSE(full->top.present || full->bottom.present || full->left.present || full->right.present);

    // Without content the whole canvas is reported as the top region, so a painter needs no
    // separate case for it.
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
    // 50 + 51 and 95 + 6 both reach 101, one past the canvas. In the last case 4,294,967,295 + 2
    // would wrap to 1 in 32 bits and seem to lie inside, so the sum has to be taken wider.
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
    // Each expected cell is 16 × scale, doubled until at most 4,096 tiles remain. For 2000 × 2000
    // at scale 1, cells of 16 give 125 × 125 = 15,625 tiles and cells of 32 give 63 × 63 = 3,969.
    // The last case starts at 32 and needs 2048, since 1024 would still give 98 × 98 = 9,604.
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
        // An absent area is a valid answer, so it must be ruled out before the edges are read.
        ASSERT_TRUE(grid->area);
        EXPECT_EQ(grid->cell, c.cell);
        // The tiles are those a half-open cell shares with the clipped area.
        const double left = std::max(c.bounds.left, double(c.content.x)), right = std::min(c.bounds.right, double(c.content.x) + c.content.width);
        const double top = std::max(c.bounds.top, double(c.content.y)), bottom = std::min(c.bounds.bottom, double(c.content.y) + c.content.height);
        // Indices count from the origin, not from the content. In the third case the clip runs
        // from 100.5 to 650, so columns 6 up to but not including 41 are drawn. An edge exactly on
        // a cell line, such as 640 / 16 = 40, adds no further column.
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

// Having nothing to draw is a success with no area, not an error; the cell size is still worked
// out, 16 × 2 = 32.
TEST(CheckerTileGrid, ContentOutsideTheBoundsDrawsNothing) {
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
    // Besides zero, negative and NaN values, two cases are overflows: 4,294,967,295 + 1 no longer
    // fits 32 bits, and 16 × 1e308 is beyond the range of a double.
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

// Walks a grid to its end.
std::vector<CheckerCell> walk(CheckerGrid grid) {
    std::vector<CheckerCell> cells;
    // Taking the next cell advances the grid, which is passed by value so that the caller's copy
    // stays at its start and can be walked again.
    for (CheckerCell cell = next_checkerboard_cell(grid); cell.parity != kNoCheckerCell; cell = next_checkerboard_cell(grid))
        cells.push_back(cell);
    // A finished grid must keep reporting the end, not start over.
    EXPECT_EQ(next_checkerboard_cell(grid).parity, kNoCheckerCell);
    return cells;
}

TEST(CheckerboardWalk, AColumnClippedToNothingIsSkipped) {
    // Three columns by two rows of 10-pixel cells; the clip starts where column 0 ends.
    CheckerGrid grid{PaintBounds{10, 3, 27, 20}, 10, 0, 3, 2, 0, 0, 0};
    const auto cells = walk(grid);
    struct Expected {
        double x, y, width, height;
        std::uint8_t parity;
    };
    // Cells come row by row. The clip trims the first row to 10 - 3 = 7 high and the last column
    // to 27 - 20 = 7 wide. Parity follows the place on the lattice: the first cell returned is
    // column 1 of row 0, hence 1, so skipping a column does not flip the colours.
    const Expected expected[] = {{10, 3, 10, 7, 1}, {20, 3, 7, 7, 0}, {10, 10, 10, 10, 0}, {20, 10, 7, 10, 1}};
    // Stops here on a wrong count, since the loop indexes both lists together.
    ASSERT_EQ(cells.size(), std::size(expected));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[i].x, expected[i].x);
        EXPECT_EQ(cells[i].y, expected[i].y);
        EXPECT_EQ(cells[i].width, expected[i].width);
        EXPECT_EQ(cells[i].height, expected[i].height);
        EXPECT_EQ(cells[i].parity, expected[i].parity);
    }
    // A default grid is already at its end.
    EXPECT_TRUE(walk(CheckerGrid{}).empty());
}

TEST(PlanCheckerboardGrid, TheWalkTilesTheVisiblePartOfTheImageWithinTheBudget) {
    struct Case {
        PaintBounds display;
        ContentRect bounds;
        double density;
    };
    // The displays have fractional or negative edges and overhang the image, so cells are clipped
    // on different sides. The second one needs its cell doubled twice, from 16 to 64, to stay
    // within the budget.
    const Case cases[] = {
        {{-37.5, 12.25, 300.75, 90}, {0, 0, 200, 150}, 1.25},
        {{5, -1000, 5000, 9000}, {3, 7, 4000, 3000}, 1},
        {{0.5, 0.5, 64.5, 16.5}, {0, 0, 64, 16}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.density);
        const auto grid = plan_checkerboard_grid(c.display, c.bounds, c.density);
        ASSERT_TRUE(grid) << grid.error().message().en;
        const auto cells = walk(*grid);
        ASSERT_FALSE(cells.empty());
        EXPECT_LE(cells.size(), 4'096u);
        // The tiles cover the intersection exactly, each lying on the cell lattice by its parity.
        const double left = std::max(c.display.left, double(c.bounds.x));
        const double right = std::min(c.display.right, double(c.bounds.x) + c.bounds.width);
        const double top = std::max(c.display.top, double(c.bounds.y));
        const double bottom = std::min(c.display.bottom, double(c.bounds.y) + c.bounds.height);
        double area = 0;
        for (const auto& cell : cells) {
            EXPECT_GE(cell.x, left);
            // The small slack allows for rounding when a position and a width are added back
            // together.
            EXPECT_LE(cell.x + cell.width, right + 1e-9);
            EXPECT_GE(cell.y, top);
            EXPECT_LE(cell.y + cell.height, bottom + 1e-9);
            // Clipping can move a cell's left edge but not out of its column, so rounding down
            // still finds the column: 0.5 / 32 gives 0.
            const auto column = static_cast<std::int64_t>(std::floor(cell.x / grid->cell));
            const auto row = static_cast<std::int64_t>(std::floor(cell.y / grid->cell));
            // The lowest bit of the exclusive or is set when just one of the two indices is odd,
            // which makes neighbours differ.
            EXPECT_EQ(cell.parity, (column ^ row) & 1);
            area += cell.width * cell.height;
        }
        // With the cells all inside the intersection, a gap or a doubled tile would shift the sum
        // of their areas. The tolerance is relative because the areas differ widely in size.
        EXPECT_NEAR(area, (right - left) * (bottom - top), 1e-6 * (right - left) * (bottom - top));
    }
    // A whole 4K screen at density 1 needs doubled cells: 240 × 135 of 16 would be 32,400.
    const auto screen = plan_checkerboard_grid({0, 0, 3840, 2160}, {0, 0, 3840, 2160}, 1);
    ASSERT_TRUE(screen);
    // Cells of 32 would still give 120 × 68 = 8,160, so the size doubles twice; at 64 the 33.75
    // rows round up to 34.
    EXPECT_EQ(screen->cell, 64);
    EXPECT_EQ(walk(*screen).size(), 60u * 34u);
}

TEST(PlanCheckerboardGrid, AnImageBesideTheBoundsHasNoTilesAndBadInputIsRefused) {
    // The display starts at x = 300 and the image ends at 200, so the plan succeeds and its walk
    // ends at once.
    const auto beside = plan_checkerboard_grid({300, 0, 400, 50}, {0, 0, 200, 100}, 1);
    ASSERT_TRUE(beside);
    EXPECT_TRUE(walk(*beside).empty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::uint32_t big = std::numeric_limits<std::uint32_t>::max();
    struct Case {
        PaintBounds display;
        ContentRect bounds;
        double density;
    };
    // The first two cases overflow 32 bits, one horizontally by a single pixel and one vertically.
    const Case cases[] = {{{0, 0, 10, 10}, {big, 0, 1, 1}, 1}, {{0, 0, 10, 10}, {0, 5, 1, big}, 1},
                          {{0, 0, 10, 10}, {0, 0, 10, 10}, 0}, {{0, 0, 10, 10}, {0, 0, 10, 10}, nan},
                          {{nan, 0, 10, 10}, {0, 0, 10, 10}, 1}};
    for (const auto& c : cases) {
        const auto grid = plan_checkerboard_grid(c.display, c.bounds, c.density);
        ASSERT_FALSE(grid);
        EXPECT_EQ(grid.error().message().en, kError);
    }
}

TEST(DeviceToDisplayCoordinate, DividesInDoublePrecisionBeforeNarrowing) {
    // 16,777,219 / 1.25 is 13,421,775.2, whose nearest float is 13,421,775; narrowing the value
    // first (to 16,777,220) would give 13,421,776.
    EXPECT_EQ(device_to_display_coordinate(16'777'219.0, 1.25f), 13'421'775.0f);
    EXPECT_EQ(device_to_display_coordinate(-30.0, 1.5f), -20.0f);
    // The four numbers are x, y, width and height, each divided by 2.5: 10, 20, 30, 45 become 4,
    // 8, 12, 18.
    const auto rect = preview_cell_to_display(10, 20, 30, 45, 2.5f);
    ASSERT_TRUE(rect);
    EXPECT_EQ(*rect, (DisplayRect{4, 8, 12, 18}));
    // 1e300 is far above the largest float, about 3.4e38, and has to be an error rather than an
    // infinite width.
    const auto huge = preview_cell_to_display(0, 0, 1e300, 1, 1);
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error().message().en, "Preview display bounds are not representable");
}

TEST(PlanPreviewCheckerboard, RefusalsPaintNoSquareAtAll) {
    const double inf = std::numeric_limits<double>::infinity();
    const float nanf = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        PaintBounds display;
        float density;
        const char* message;
    };
    // In the last case the content clips the display to 4000 pixels, but 4000 / 1e-35 = 4e38 is
    // past the largest float. The fifth and sixth have an infinite edge and a display of no width.
    const Case cases[] = {
        {{0, 0, 100, 100}, 0, "Invalid preview display density"},
        {{0, 0, 100, 100}, -1, "Invalid preview display density"},
        {{0, 0, 100, 100}, std::numeric_limits<float>::infinity(), "Invalid preview display density"},
        {{0, 0, 100, 100}, nanf, "Invalid preview display density"},
        {{0, 0, inf, 100}, 1, "Invalid preview paint source or coordinates"},
        {{50, 0, 50, 100}, 1, "Invalid preview paint source or coordinates"},
        // Squares that exist in device pixels but overflow a float in display units.
        {{0, 0, 1e300, 100}, 1e-35f, "Preview display bounds are not representable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto squares = plan_preview_checkerboard(c.display, {0, 0, 4000, 4000}, c.density);
        // A failure carries no list, so a caller cannot paint part of a board.
        ASSERT_FALSE(squares);
        EXPECT_EQ(squares.error().message().en, c.message);
    }
    // The visible part is x 0 to 30 and y 4 to 20. At density 2 a cell is 32 pixels, so one square
    // covers it, and halving its x, y, width and height of 0, 4, 30, 16 gives 0, 2, 15, 8.
    const auto shown = plan_preview_checkerboard({-8, 4, 40, 20}, {0, 0, 30, 30}, 2);
    ASSERT_TRUE(shown) << shown.error().message().en;
    ASSERT_EQ(shown->size(), 1u);
    EXPECT_EQ(shown->front().rect, (DisplayRect{0, 2, 15, 8}));
    EXPECT_EQ(shown->front().parity, 0);
}

}  // namespace
}  // namespace brivanta::viewer
