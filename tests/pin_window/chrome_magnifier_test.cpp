/*
 * Checks the colour magnifier in three steps: which content is accepted, where its window goes,
 * and what its grid looks like. The cases start from one valid content and change single fields of
 * it, so a failure points at one rule. Window positions are worked out from the pointer, the work
 * area and the scale; the grid is painted into an image and sampled at chosen pixels.
 */
#include <gtest/gtest.h>

#include "pin_window/chrome/pin_color_magnifier.hpp"

namespace brivanta::pin_window {
namespace {

// A patch whose pixel (i, j) is B = i, G = j, R = 200, opaque, except (0, 0), half transparent.
MagnifierContent content_of(std::uint32_t columns, std::uint32_t rows) {
    MagnifierContent content;
    content.patch.width = columns;
    content.patch.height = rows;
    for (std::uint32_t j = 0; j < rows; ++j) {
        for (std::uint32_t i = 0; i < columns; ++i) {
            content.patch.pixels.insert(content.patch.pixels.end(),
                                        {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(j), 200,
                                         static_cast<std::uint8_t>(i == 0 && j == 0 ? 128 : 255)});
        }
    }
    content.pointer_column = columns / 2;
    content.pointer_row = rows / 2;
    content.color_text = "#C80102";
    content.coordinate_text = "X 10  Y 20";
    content.pointer = {500, 400};
    return content;
}

// No bounds check, and the result points into the image, which must outlive it.
const std::uint8_t* pixel(const image::BgraImage& image, std::uint32_t x, std::uint32_t y) {
    return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

TEST(ColorMagnifier, ContentIsChecked) {
    EXPECT_TRUE(check_magnifier_content(content_of(15, 9)));
    // Each of the four breaks one rule: 16 columns, a pointer row one past the last (2), a text of
    // 129 bytes, and 35 bytes where 3 × 3 × 4 = 36 are needed. They share one message.
    MagnifierContent wide = content_of(16, 9);
    MagnifierContent pointer_outside = content_of(3, 3);
    pointer_outside.pointer_row = 3;
    MagnifierContent long_text = content_of(3, 3);
    long_text.color_text.assign(129, 'x');
    MagnifierContent short_bytes = content_of(3, 3);
    short_bytes.patch.pixels.pop_back();
    for (const MagnifierContent* bad : {&wide, &pointer_outside, &long_text, &short_bytes}) {
        const auto refused = check_magnifier_content(*bad);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().zh, "取色放大镜数据不完整");
    }
}

TEST(ColorMagnifier, WindowBesideThePointer) {
    const DesktopRect work{0, 0, 1920, 1040};
    MagnifierContent content = content_of(15, 9);
    EXPECT_EQ(magnifier_logical_width(content), 184.0f);
    content.color_text = std::string(30, 'a');
    EXPECT_EQ(magnifier_logical_width(content), 256.0f);
    content.color_text = "颜色";  // characters, not bytes
    EXPECT_EQ(magnifier_logical_width(content), 184.0f);

    // The window starts 20 px right of and below the pointer; gap and size grow with the scale, so
    // at 1.5 the gap is 30 and 184 × 244 becomes 276 × 366.
    EXPECT_EQ(place_color_magnifier(content, work, 1.0), (DesktopRect{520, 420, 184, 244}));
    EXPECT_EQ(place_color_magnifier(content, work, 1.5), (DesktopRect{530, 430, 276, 366}));
    content.pointer = {1900, 1000};
    // 1900 + 20 + 184 passes 1920, so the window goes to the other side: 1900 - 20 - 184 = 1696,
    // and likewise 1000 - 20 - 244 = 736.
    EXPECT_EQ(place_color_magnifier(content, work, 1.0), (DesktopRect{1696, 736, 184, 244})) << "left of and above";
    // A work area smaller than the window shrinks it to fit.
    EXPECT_EQ(place_color_magnifier(content, {100, 50, 150, 200}, 1.0), (DesktopRect{100, 50, 150, 200}));
}

TEST(ColorMagnifier, GridCellsLinesAndPointerMarks) {
    const MagnifierContent full = content_of(15, 9);
    const image::BgraImage grid = paint_magnifier_grid(full, 184);
    ASSERT_EQ(grid.height, 112u);
    // 180 × 108 grid at (2, 2). Cell (3, 1) is opaque B 3, G 1, R 200.
    const std::uint8_t* cell = pixel(grid, 2 + 12 * 3 + 5, 2 + 12 * 1 + 5);
    EXPECT_EQ((std::vector<std::uint8_t>{cell[0], cell[1], cell[2], cell[3]}), (std::vector<std::uint8_t>{3, 1, 200, 255}));
    // Cell (0, 0) is half transparent over the light checker square (224).
    const std::uint8_t* half = pixel(grid, 2 + 5, 2 + 5);
    // 212: the cell's 200 and the checker's 224 mixed by alpha 128, with 127 added so that the
    // division rounds to nearest.
    EXPECT_EQ(half[2], (200 * 128 + 224 * 127 + 127) / 255);
    EXPECT_EQ(half[0], (0 * 128 + 224 * 127 + 127) / 255);
    // The frame and the pointer cell (7, 4): black outside, white inside.
    EXPECT_EQ(pixel(grid, 2, 50)[0], 128);
    EXPECT_EQ(pixel(grid, 2 + 12 * 7 - 1, 2 + 12 * 4 + 5)[0], 0);
    EXPECT_EQ(pixel(grid, 2 + 12 * 7, 2 + 12 * 4 + 5)[0], 255);
    EXPECT_EQ(pixel(grid, 0, 0)[3], 0) << "outside the grid the window shows through";

    // A small patch keeps its 12 px cells and the 112 px image height; it is centred, (184 - 36) /
    // 2 = 74 and (112 - 36) / 2 = 38.
    const image::BgraImage small = paint_magnifier_grid(content_of(3, 3), 184);
    // 36 × 36 centred: x from 74, y from 2 + 36.
    EXPECT_EQ(pixel(small, 74, 37)[3], 0);
    EXPECT_EQ(pixel(small, 74, 38)[0], 128);
}

}  // namespace
}  // namespace brivanta::pin_window
