#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "capture_view/selection_bar_layout.hpp"

namespace brivanta::capture_view {
namespace {

SelectionBarInput input(image::PixelRect selection, float scale = 1) {
    SelectionBarInput in;
    in.selection = selection;
    in.screen = {0, 0, 1920, 1080};
    in.scale = scale;
    in.size_text_width = 60;
    in.widest_look_label = 30;
    return in;
}

TEST(SelectionBarLayout, AboveTheSelectionWhenThereIsRoom) {
    const auto layout = layout_selection_bar(input({400, 300, 500, 300}));
    EXPECT_EQ(layout.variant, SelectionBarVariant::InlineLooks);
    const float d = 6 + 4;
    EXPECT_FLOAT_EQ(layout.bar.x, 400);
    EXPECT_FLOAT_EQ(layout.bar.y, 300 - d - 34);
    EXPECT_FLOAT_EQ(layout.bar.width, 60 + 124 + 188);
    EXPECT_FLOAT_EQ(layout.bar.height, 34);
    // At scale 2 the gap is 6 device pixels plus 4 logical ones, in logical pixels.
    const auto scaled = layout_selection_bar(input({800, 600, 1000, 600}, 2));
    EXPECT_FLOAT_EQ(scaled.bar.y, 300 - (3 + 4) - 34);
}

TEST(SelectionBarLayout, AtTheScreenTopBelowOrLeftBeforeRight) {
    // The selection touches the top: at its left (penalty 24, next to its top-left corner) before
    // below it (32, but 310 away from that corner) and its right (40).
    const auto layout = layout_selection_bar(input({400, 0, 500, 300}));
    EXPECT_FLOAT_EQ(layout.bar.x, 400 - 10 - 372);
    EXPECT_FLOAT_EQ(layout.bar.y, 0);
    // With no room at its left either, below it.
    const auto below = layout_selection_bar(input({0, 0, 500, 300}));
    EXPECT_FLOAT_EQ(below.bar.x, 0);
    EXPECT_FLOAT_EQ(below.bar.y, 310);
}

TEST(SelectionBarLayout, AFullScreenSelectionGetsTheBarInsideItsCorner) {
    const auto layout = layout_selection_bar(input({0, 0, 1920, 1080}));
    EXPECT_FLOAT_EQ(layout.bar.x, 10);
    EXPECT_FLOAT_EQ(layout.bar.y, 10);
}

TEST(SelectionBarLayout, NarrowScreensObstaclesAndOtherHosts) {
    auto narrow = input({10, 100, 100, 50});
    narrow.screen = {0, 0, 320, 240};
    EXPECT_EQ(layout_selection_bar(narrow).variant, SelectionBarVariant::StyleMenu);

    auto blocked = input({400, 300, 500, 300});
    blocked.obstacles = {{390, 250, 600, 50}};  // a toolbar right above the selection
    const auto moved = layout_selection_bar(blocked);
    const bool clear_of_toolbar = moved.bar.y + moved.bar.height <= 246 || moved.bar.y >= 304 ||
                                  moved.bar.x + moved.bar.width <= 386 || moved.bar.x >= 994;
    EXPECT_TRUE(clear_of_toolbar) << moved.bar.x << "," << moved.bar.y;

    auto ignored = input({400, 300, 500, 300});
    ignored.obstacles = {{390, 250, 0, 50}, {std::numeric_limits<float>::quiet_NaN(), 0, 10, 10}};
    EXPECT_FLOAT_EQ(layout_selection_bar(ignored).bar.y, 256);

    auto pin = input({400, 300, 500, 300});
    pin.plain_capture = false;
    EXPECT_EQ(layout_selection_bar(pin).variant, SelectionBarVariant::None);
}

}  // namespace
}  // namespace brivanta::capture_view
