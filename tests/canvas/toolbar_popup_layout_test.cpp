#include <gtest/gtest.h>

#include "canvas/toolbar_popup_layout.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::canvas {
namespace {

using core::RectF;

// Expected toolbars worked out by hand from the default bar: 19 items (one grip of 12, two
// separators of 9, sixteen buttons of 32) with 2 px gaps plus 18 px of panel make 596 px, one row
// of 48 px (32 + 16) when the bar may be 602 wide; right-aligned to the anchor, 10 px below it,
// kept 12 px inside the screen.
TEST(DefaultToolbarPopupLayout, PlacesTheDefaultBarBesideTheAnchorInLogicalPixels) {
    testing::start_offscreen_qt();  // the property bar measures its labels with the text engine
    struct Case {
        const char* what;
        RectF anchor, screen;
        float scale;
        RectF toolbar;
    };
    const Case cases[] = {
        // At 1.5: anchor (200, 40)-(700, 140) on an 800 × 600 screen; x = 700 − 602.
        {"scaled", {300, 60, 750, 150}, {0, 0, 1200, 900}, 1.5f, {98, 150, 602, 48}},
        // The screen starts at (1200, 300): the bar stays 12 px inside its left edge.
        {"offset screen", {1260, 330, 300, 90}, {1200, 300, 1600, 900}, 1, {1212, 430, 602, 48}},
        // Only 400 logical pixels wide: the bar narrows to 376 and its items wrap into two rows of
        // 32 with a 2 px gap (82 high).
        {"narrow screen", {100, 20, 200, 60}, {0, 0, 400, 600}, 1, {12, 90, 376, 82}},
        // An anchor entirely off the screen is used as it is.
        {"off screen", {-900, 50, 400, 40}, {0, 0, 1600, 900}, 1, {12, 100, 602, 48}},
    };
    for (const Case& c : cases) {
        const auto layout = layout_default_toolbar_popup(c.anchor, c.screen, c.scale, {}, toolbar::Tool::Rectangle);
        EXPECT_EQ(layout.toolbar, c.toolbar) << c.what;
        EXPECT_FALSE(layout.stacked_above) << c.what;
        EXPECT_EQ(layout.bounds, (RectF{c.screen.x / c.scale, c.screen.y / c.scale, c.screen.width / c.scale,
                                        c.screen.height / c.scale}))
            << c.what;
    }
}

TEST(DefaultToolbarPopupLayout, OnlyThePartOfTheAnchorOnTheScreenCounts) {
    testing::start_offscreen_qt();  // the property bar measures its labels with the text engine
    // A bar the user placed at (100, 50) goes to the side of the selection its middle is not on:
    // the anchor reaches 800 px above the screen, but what shows of it (0 … 200) has its middle at
    // 100, below the bar's middle at 74, so the property bar stacks above.
    const toolbar::ToolbarAnchor placed{.explicit_position = true, .x = 100, .y = 50};
    const auto layout = layout_default_toolbar_popup({300, -800, 600, 1000}, {0, 0, 1600, 900}, 1, placed,
                                                     toolbar::Tool::Rectangle);
    EXPECT_TRUE(layout.stacked_above);
    EXPECT_EQ(layout.toolbar.x, 100);
}

}  // namespace
}  // namespace brivanta::canvas
