#include <gtest/gtest.h>

#include "toolbar/toolbar_config.hpp"
#include "toolbar/toolbar_layout.hpp"
#include "toolbar/property_items.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::toolbar {
namespace {

// The toolbar's placement measures the property bar, whose labels the text engine shapes.
class ToolbarLayout : public ::testing::Test {
protected:
    void SetUp() override { testing::start_offscreen_qt(); }
};

const std::vector<ToolbarSlot> kDefaultSlots = toolbar_buttons_for_tools(default_toolbar_config());

ToolbarPlacementInput screen_input(core::RectF screen) {
    ToolbarPlacementInput input;
    input.shown_tool = Tool::Rectangle;
    input.screen = screen;
    input.buttons = kDefaultSlots;
    return input;
}

TEST_F(ToolbarLayout, ItemWidthsAndNaturalWidth) {
    const auto plain = toolbar_item_widths(kDefaultSlots, false);
    EXPECT_EQ(plain.size(), 21u);
    EXPECT_EQ(plain[2], 44);
    const auto extra = toolbar_item_widths(kDefaultSlots, true);
    EXPECT_EQ(extra.size(), 23u);
    // 646 + 64 item pixels, 22 gaps of 2, the panel's 18.
    EXPECT_EQ(toolbar_natural_width(kDefaultSlots), 646 + 64 + 44 + 18);
}

TEST_F(ToolbarLayout, FollowsTheSelectionAtEveryScale) {
    // The same window-pixel layout at every scale, on a screen left of the origin and one right of it.
    for (const float scale : {1.0f, 1.25f, 1.5f, 2.0f}) {
        for (const float screen_x : {-1920.0f, 1920.0f}) {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << " screen " << screen_x);
            const core::RectF screen{screen_x * scale, 0, 1920 * scale, 1080 * scale};
            const core::RectF selection{(screen_x + 400) * scale, 300 * scale, 800 * scale, 400 * scale};
            const auto placed = capture_toolbar_placement(screen_input(screen), selection, scale, {});
            // Right edges aligned under the selection: 400 + 800 - 704 (the natural width without
            // the extra buttons, 686 + 18), 10 below the selection's bottom (700).
            EXPECT_FLOAT_EQ(placed.toolbar.x, screen_x + 496);
            EXPECT_FLOAT_EQ(placed.toolbar.y, 710);
            EXPECT_FLOAT_EQ(placed.toolbar.width, 704);
            EXPECT_FLOAT_EQ(placed.toolbar.height, 48);
            EXPECT_FALSE(placed.stacked_above);
            EXPECT_FLOAT_EQ(placed.property_bar.y, 710 + 48 + 8);
            EXPECT_FLOAT_EQ(placed.property_bar.x + placed.property_bar.width, screen_x + 1200);
        }
    }
}

TEST_F(ToolbarLayout, GoesAboveWithoutRoomBelowAndKeepsItsPlaceAcrossTools) {
    const core::RectF screen{0, 0, 1920, 1080};
    auto input = screen_input(screen);
    const auto above = capture_toolbar_placement(input, {400, 700, 800, 350}, 1, {});
    EXPECT_TRUE(above.stacked_above);
    EXPECT_FLOAT_EQ(above.toolbar.y, 700 - 48 - 10);
    EXPECT_FLOAT_EQ(above.property_bar.y + above.property_bar.height + 8, above.toolbar.y);
    for (const auto tool : {Tool::Text, Tool::Lasso, Tool::Edit, Tool::Crop}) {
        input.shown_tool = tool;
        EXPECT_EQ(capture_toolbar_placement(input, {400, 700, 800, 350}, 1, {}).toolbar, above.toolbar);
    }
    // A selection outside the screen is replaced by the whole screen: no room below, so above it.
    const auto outside = capture_toolbar_placement(input, {5000, 5000, 10, 10}, 1, {});
    EXPECT_FLOAT_EQ(outside.toolbar.x, 1920 - 12 - 704);
}

TEST_F(ToolbarLayout, NarrowAreaWrapsIntoRows) {
    const auto placed = capture_toolbar_placement(screen_input({0, 0, 80, 2000}), {0, 0, 80, 100}, 1, {});
    EXPECT_FLOAT_EQ(placed.toolbar.width, 64);
    const float rows = (placed.toolbar.height - 16 + 2) / 34;
    EXPECT_GT(rows, 1);
    EXPECT_FLOAT_EQ(rows, std::round(rows));
}

TEST_F(ToolbarLayout, MeasuringThePropertyBar) {
    EXPECT_EQ(measure_property_bar(Tool::Crop, 0, 500), (PropertyBarSize{340, 48, 0}));
    // Rectangle at level 0, two groups: palette 234, width, opacity | fill 58, line 58, radius; the
    // value fields are as wide as their widest sample plus 48.
    const float width = measure_label_width({"99", "9.5"}) + 48;
    const float opacity = measure_label_width({"100%"}) + 48;
    const float radius = measure_label_width({"99", "9.5", "四角", "混合"}) + 48;
    const auto wide = measure_property_bar(Tool::Rectangle, 0, 2000);
    EXPECT_EQ(wide.level, 0);
    EXPECT_FLOAT_EQ(wide.width, 234 + 4 + width + 4 + opacity + 17 + 58 + 4 + 58 + 4 + radius + 10);
    // From the fixed advances: width 65, opacity 80, radius 72.
    EXPECT_FLOAT_EQ(wide.width, 610);
    EXPECT_FLOAT_EQ(wide.height, 42);
    const auto narrow = measure_property_bar(Tool::Rectangle, 0, 200);
    EXPECT_GT(narrow.level, 0);
    EXPECT_LE(narrow.width, 200);
}

TEST_F(ToolbarLayout, RefitForASelectionKeepsTheRightEdge) {
    auto placed = capture_toolbar_placement(screen_input({0, 0, 1920, 1080}), {400, 300, 800, 400}, 1, {});
    const auto right = placed.toolbar.x + placed.toolbar.width;
    refit_property_bar_for_selection(placed, 3);
    EXPECT_FLOAT_EQ(placed.property_bar.x + placed.property_bar.width, right);
    EXPECT_EQ(placed.property_bar.width, measure_property_bar(placed.tool, 3, placed.width_limit).width);
}

TEST(ToolbarDrag, ThresholdSnapAndRelease) {
    const core::RectF home{496, 710, 704, 48};
    // The placement clamps into a 1920 × 1080 area with the 12-pixel margin.
    const PlaceToolbar place = [](const ToolbarAnchor& anchor) {
        ToolbarPlacement p;
        p.toolbar = {std::clamp(anchor.x, 12.0f, 1920 - 704 - 12.0f), std::clamp(anchor.y, 12.0f, 1080 - 48 - 12.0f),
                     704, 48};
        return p;
    };
    // Pressed at window (600, 720) with scale 2 and thresholds of 4 physical pixels.
    auto drag = begin_toolbar_drag(600, 720, 496, 710, {}, 0, 2, 4, 0);
    EXPECT_EQ(drag.threshold_y, 1);
    auto step = toolbar_drag_step(drag, 1203, 1440, 0, home, 0, place);
    EXPECT_FALSE(step.anchor.explicit_position);
    EXPECT_FALSE(drag.moved);
    // 40 physical pixels right and 20 up: 20 and -10 window pixels.
    step = toolbar_drag_step(drag, 1240, 1420, 0, home, 0, place);
    EXPECT_TRUE(step.anchor.explicit_position);
    EXPECT_FLOAT_EQ(step.anchor.x, 516);
    EXPECT_FLOAT_EQ(step.anchor.y, 700);
    EXPECT_FALSE(step.snapped);  // 22.4 from home
    step = toolbar_drag_step(drag, 1220, 1430, 0, home, 0, place);
    EXPECT_TRUE(step.snapped);  // 11.2
    step = toolbar_drag_step(drag, 1240, 1420, 0, home, 0, place);
    EXPECT_TRUE(step.snapped);  // 22.4 stays within 24 once snapped
    step = toolbar_drag_step(drag, 1240, 1420, 1, home, 0, place);
    EXPECT_FALSE(step.snapped);  // another screen
    EXPECT_EQ(step.anchor.screen, 1u);
    // Far away the position is clamped into the area.
    step = toolbar_drag_step(drag, 9000, -9000, 0, home, 0, place);
    EXPECT_FLOAT_EQ(step.anchor.x, 1920 - 704 - 12);
    EXPECT_FLOAT_EQ(step.anchor.y, 12);
    const auto released = finish_toolbar_drag(drag, 1220, 1430, 0, home, 0, place);
    EXPECT_FALSE(released.anchor.explicit_position);
    EXPECT_EQ(finish_toolbar_drag(drag, 1600, 1430, 0, home, 0, place).anchor.explicit_position, true);
}

}  // namespace
}  // namespace brivanta::toolbar
