/*
 * Checks what the magnifier panel says and where it goes. The readout turns a pointer position on
 * the canvas and a packed colour into two strings, or into nothing when the position has no
 * meaning. The placement takes the pointer, the screen and the panel height and returns the
 * panel's top left corner.
 */
#include <gtest/gtest.h>

#include "canvas/magnifier_panel.hpp"

namespace brivanta::canvas {
namespace {

TEST(MagnifierReadout, FormatsColourAndCoordinatesInEachMode) {
    ReadoutInput base{.pointer_x = 30, .pointer_y = 20, .canvas_width = 100, .canvas_height = 50,
                      .canvas_origin_x = -1920, .canvas_origin_y = 40, .colour = 0xFF0A7BC3};
    // The default mode adds the canvas origin: 30 − 1920 = −1890 and 20 + 40 = 60. The top byte of
    // the colour, 0xFF, doesn't appear in the text.
    EXPECT_EQ(magnifier_readout(base), (Readout{"#0A7BC3", "( -1890 , 60 )"}));

    auto rgb = base;
    rgb.format = ColourFormat::rgb;
    EXPECT_EQ(magnifier_readout(rgb)->colour, "rgb(10, 123, 195)");

    auto relative = base;
    relative.mode = CoordinateMode::relative;
    EXPECT_EQ(magnifier_readout(relative)->coordinates, "( 30 , 20 )");  // from the canvas origin
    relative.selection = image::PixelRect{40, 5, 20, 10};
    // Counted from the selection's corner: 30 − 40 = −10 and 20 − 5 = 15.
    EXPECT_EQ(magnifier_readout(relative)->coordinates, "( -10 , 15 )");
    relative.selection = image::PixelRect{90, 5, 20, 10};  // does not fit in the canvas
    // 90 + 20 = 110 passes the width of 100, and the colour goes too, not just the coordinates.
    EXPECT_EQ(magnifier_readout(relative), std::nullopt);
}

TEST(MagnifierReadout, NothingOffTheCanvas) {
    // The right and bottom edges are exclusive: x = 100 is off a canvas 100 wide, 99 is its last
    // column.
    for (const auto& [x, y] : {std::pair{100, 10}, {10, 50}, {-1, 0}, {0, -1}}) {
        EXPECT_EQ(magnifier_readout({.pointer_x = x, .pointer_y = y, .canvas_width = 100, .canvas_height = 50}),
                  std::nullopt)
            << x << "," << y;
    }
    EXPECT_TRUE(magnifier_readout({.pointer_x = 99, .pointer_y = 49, .canvas_width = 100, .canvas_height = 50}));
}

TEST(MagnifierPlacement, HeightFollowsTheHintLines) {
    EXPECT_EQ(magnifier_panel_height("Shift 切换格式 · P 切换坐标"), 244);
    EXPECT_EQ(magnifier_panel_height("Shift: format · P: coordinates"), 259);
}

TEST(MagnifierPlacement, FlipsAtTheScreenEdgesAndSticksToNarrowScreens) {
    const ui::Bounds screen{{100, 50}, {1000, 700}};  // x 100-1100, y 50-750
    struct Case {
        ui::Point pointer;
        ui::Point origin;
    };
    // The panel is 198 wide and stays 22 from the pointer. At x = 1000 it would end at 1000 + 22 +
    // 198 = 1220, past 1100, so it flips to 780; at y = 600 it would end at 866, past 750, so it
    // flips to 334.
    const Case cases[] = {
        {{300, 200}, {322, 222}},                // below right
        {{1000, 200}, {1000 - 22 - 198, 222}},   // flips left near the right edge
        {{300, 600}, {322, 600 - 22 - 244}},     // flips above near the bottom
        {{110, 60}, {132, 82}},
        {{150, 100}, {172, 122}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(magnifier_panel_origin(c.pointer, screen, 244), c.origin) << c.pointer.x << "," << c.pointer.y;
    // A screen narrower than the panel: it sticks to the screen's left edge.
    EXPECT_EQ(magnifier_panel_origin({150, 100}, {{100, 50}, {150, 700}}, 244).x, 100);
}

}  // namespace
}  // namespace brivanta::canvas
