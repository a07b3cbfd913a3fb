/*
 * Checks the layout helpers behind the canvas overlays with plain numbers, without opening a
 * window. They cover line counts for wrapped text, the outline box, the radius hint with its
 * texts, the lookup of a region under a point, and the boxes that darken everything round an area.
 * Most expected values are worked out by hand from a few fixed sizes, so a change to such a size
 * must be carried into the tables.
 */
#include <gtest/gtest.h>

#include <vector>

#include "canvas/canvas_elements.hpp"
#include "canvas/dimming.hpp"

namespace brivanta::canvas {
namespace {

TEST(CountWrappedLines, CountsNarrowAndWideCharacters) {
    struct Case {
        const char* text;
        float width;
        float lines;
    };
    const Case cases[] = {
        {"", 180, 1},
        {"Shift: format · P: coordinates", 180, 2},  // 29 × 6 + 11 = 185
        {"Shift 切换格式 · P 切换坐标", 180, 1},       // 8 × 6 + 10 × 11 = 158
        {"abc", 18, 1},
        {"abcd", 18, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(count_wrapped_lines(c.text, c.width), c.lines) << c.text;
}

TEST(RectOutlineBox, DividesByTheRatioAndKeepsAtLeastOnePixel) {
    const auto box = rect_outline_box({10, 20, 100, 50}, 2, ui::rgb(0x6C9FFC));
    EXPECT_EQ(box.style.inset_left, 5.0f);
    EXPECT_EQ(box.style.inset_top, 10.0f);
    EXPECT_EQ(box.style.width.value, 50.0f);
    EXPECT_EQ(box.style.height.value, 25.0f);
    EXPECT_EQ(box.style.border_widths, ui::Edges::all(1));
    EXPECT_FALSE(box.style.background);
    // An area of no size would otherwise give an invisible outline.
    const auto empty = rect_outline_box({3, 4, 0, 0}, 1, ui::rgb(0));
    EXPECT_EQ(empty.style.width.value, 1.0f);
    EXPECT_EQ(empty.style.height.value, 1.0f);
}

// The row is a fixed 240 × 22. Towards the left it ends at 100 − 14 = 86 and so starts at 86 − 240
// = −154; upwards it starts at 86 − 22 = 64. Towards the right or down it simply starts at 114.
TEST(RadiusValueHint, RowSitsAwayFromTheShapeOnEachSide) {
    struct Case {
        float dx, dy;
        ui::Bounds row;
    };
    // Handle at (100, 100): the chip starts 14 px out along each direction.
    const Case cases[] = {
        {-1, -1, {{-154, 64}, {240, 22}}},
        {1, -1, {{114, 64}, {240, 22}}},
        {1, 1, {{114, 114}, {240, 22}}},
        {-1, 1, {{-154, 114}, {240, 22}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(radius_hint_row({.x = 100, .y = 100, .direction_x = c.dx, .direction_y = c.dy}), c.row)
            << c.dx << "," << c.dy;
    }
    const auto left = radius_value_hint({.x = 100, .y = 100, .direction_x = -1, .direction_y = -1},
                                        canvas_palette(true));
    EXPECT_EQ(left.style.justify, ui::Justify::end);  // the chip's right edge touches x 86
}

// The row's first child is the chip, and the chip's children are the text items in display order.
std::vector<std::string> chip_texts(const RadiusHint& hint) {
    std::vector<std::string> texts;
    const auto row = radius_value_hint(hint, canvas_palette(true));
    for (const auto& item : row.children.at(0).children) texts.push_back(item.text);
    return texts;
}

// Both radius and maximum are rounded before they are compared: 30 against 30.4 counts as the
// maximum, 29 does not. A radius of 0.4 rounds to 0 and gets the square-corner text, and the zero
// text appears only there.
TEST(RadiusValueHint, TextsFollowTheRoundedRadius) {
    using V = std::vector<std::string>;
    EXPECT_EQ(chip_texts({.radius = 0.4f, .maximum = 30}), V{"直角"});
    EXPECT_EQ(chip_texts({.radius = 12.5f, .maximum = 30}), V{"圆角 13"});
    // The extra parentheses are needed because the macro would split its arguments at the comma
    // inside the braces.
    EXPECT_EQ(chip_texts({.radius = 30, .maximum = 30}), (V{"圆角 30", "最大"}));
    EXPECT_EQ(chip_texts({.radius = 30, .maximum = 30.4f}), (V{"圆角 30", "最大"}));
    EXPECT_EQ(chip_texts({.radius = 29, .maximum = 30.4f}), V{"圆角 29"});
    EXPECT_EQ(chip_texts({.radius = 0, .maximum = 30, .dragging = true}), (V{"直角", "拖动调整"}));
    EXPECT_EQ(chip_texts({.radius = 0, .maximum = 30, .zero_text = "关闭圆角"}), (V{"直角", "关闭圆角"}));
    EXPECT_EQ(chip_texts({.radius = 5, .maximum = 30, .zero_text = "关闭圆角"}), V{"圆角 5"});
}

TEST(RegionAtPoint, SearchesFromTheLastAndIncludesEdges) {
    const std::vector<core::RectF> regions{{0, 0, 10, 10}, {5, 5, 10, 10}};
    // The point lies in both regions, and the later one wins.
    EXPECT_EQ(region_at_point(regions, 7, 7), 1u);
    EXPECT_EQ(region_at_point(regions, 2, 2), 0u);
    EXPECT_EQ(region_at_point(regions, 15, 15), 1u);  // far edges count
    EXPECT_EQ(region_at_point(regions, 15.5f, 3), std::nullopt);
    // With y 3 inside the first region's range, only the x value can rule the point out.
    EXPECT_EQ(region_at_point(regions, std::numeric_limits<float>::quiet_NaN(), 3), std::nullopt);
    EXPECT_EQ(region_at_point(regions, std::numeric_limits<float>::infinity(), 3), std::nullopt);
}

// The order is top, left, right, bottom. Top and bottom span the full width and the side boxes
// only the area's height, so nothing is darkened twice. Here the right box starts at 30 + 50 = 80
// and the bottom one at 10 + 20 = 30.
TEST(DimmingBoxes, FourBoxesRoundTheAreaClampedAtTheEdges) {
    const ui::Size canvas{200, 100};
    EXPECT_EQ(dimming_boxes(canvas, std::nullopt), (std::vector<ui::Bounds>{{{0, 0}, {200, 100}}}));
    // An area off-centre: every box differs, so a swapped axis shows.
    EXPECT_EQ(dimming_boxes(canvas, ui::Bounds{{30, 10}, {50, 20}}),
              (std::vector<ui::Bounds>{{{0, 0}, {200, 10}},
                                       {{0, 10}, {30, 20}},
                                       {{80, 10}, {120, 20}},
                                       {{0, 30}, {200, 70}}}));
    // Touching the left edge gives a left box of width 0; past the right edge never goes negative.
    const auto touching = dimming_boxes(canvas, ui::Bounds{{0, 0}, {250, 100}});
    EXPECT_EQ(touching[1].size.width, 0);
    EXPECT_EQ(touching[2].size.width, 0);
    EXPECT_EQ(touching[0].size.height, 0);
    EXPECT_EQ(touching[3].size.height, 0);
}

}  // namespace
}  // namespace brivanta::canvas
