/*
 * Checks how the window of a long clip is divided into tool column, canvas, properties panel,
 * navigation area and gap strip for several window sizes and both clip directions. Sizes sit on
 * either side of the limits where a region narrows or disappears, and the expected numbers are
 * written as sums of the regions they leave room for.
 */
#include "long_clip/clip_chrome_layout.hpp"

#include <gtest/gtest.h>

namespace brivanta::long_clip {
namespace {

TEST(ClipChromeLayout, RegionsByWindowSize) {
    struct Case {
        float width, height;
        bool horizontal, panel;
        core::RectF canvas, tools;
        float panel_width;
    };
    // The panel appears at 760 px but not at 759, even when asked for. At 760 the canvas is what
    // remains after the panel 284, strip 14, navigation 116 and tools 70, which is 276. In the
    // short window the top is 18 instead of 48, leaving 100 − 18 − 28 = 54 rows.
    const Case cases[] = {
        {759, 600, false, true, {56, 48, 759 - 14 - 56, 524}, {0, 48, 56, 524}, 0},
        {760, 600, false, true, {70, 48, 760 - 284 - 14 - 116 - 70, 524}, {0, 48, 70, 524}, 284},
        {150, 600, false, false, {50, 48, 150 - 14 - 50, 524}, {0, 48, 50, 524}, 0},
        {1200, 800, false, true, {70, 48, 716, 724}, {0, 48, 70, 724}, 284},
        {1200, 800, true, false, {70, 48, 1130, 594}, {0, 48, 70, 724}, 0},
        {400, 100, false, false, {56, 18, 400 - 14 - 56, 54}, {0, 18, 56, 54}, 0},  // T 18, B 72
    };
    for (const Case& c : cases) {
        const ClipChromeLayout l = clip_chrome_layout(c.width, c.height, c.horizontal, c.panel);
        EXPECT_EQ(l.canvas, c.canvas) << c.width << "×" << c.height;
        EXPECT_EQ(l.tools_column, c.tools) << c.width << "×" << c.height;
        EXPECT_EQ(l.properties_panel.width, c.panel_width) << c.width;
    }
    const ClipChromeLayout h = clip_chrome_layout(1200, 800, true, false);
    // For a horizontal clip the regions stack: the canvas ends at 48 + 594 = 642, navigation runs
    // to 758 and the strip to 772, which leaves 28 px at the bottom.
    EXPECT_EQ(h.navigation_area, (core::RectF{70, 800 - 28 - 14 - 116, 1130, 116}));
    EXPECT_EQ(h.gap_strip, (core::RectF{70, 758, 1130, 14}));
}

}  // namespace
}  // namespace brivanta::long_clip

#include "long_clip/clip_labels.hpp"

namespace brivanta::long_clip {
namespace {

TEST(ClipLabels, CompactLengthsAndEdgeTrims) {
    struct Case {
        std::uint64_t value;
        const char* text;
    };
    // 9999 rounds to 10.0 and so takes the form without a decimal, "10k" rather than "10.0k".
    for (const Case c : {Case{0, "0"}, {999, "999"}, {1000, "1k"}, {1234, "1.2k"}, {1500, "1.5k"}, {2000, "2k"},
                         {9999, "10k"}, {12'400, "12k"}, {12'600, "13k"}})
        EXPECT_EQ(format_compact_length(c.value), c.text) << c.value;
    // A vertical clip: the along trims are top and bottom, the cross range left and right.
    EXPECT_EQ(clip_edge_trims({{{0, 40}, {500, 600}, {900, 1000}}, 7, 95, 100, 1000, false}), (ClipEdgeTrims{40, 5, 100, 7}));
    // The ranges are the cuts, and only one touching an end counts as a trim: 300 to 1000 takes
    // 700 off the right, while keeping 0 to 60 of 100 takes 40 off the bottom.
    EXPECT_EQ(clip_edge_trims({{{300, 1000}}, 0, 60, 1000, 100, true}), (ClipEdgeTrims{0, 700, 40, 0}));
}

}  // namespace
}  // namespace brivanta::long_clip
