/*
 * Checks the geometry of the toolbar's popups with plain rectangles and no window. Each placement
 * tries its preferred side first, moves on when the popup would not fit, and then clamps the
 * result to the area. The two bar layouts below, one stacked under a selection and one over it,
 * feed the popup and flyout tests. The probes at the end compare a layout snapshot, with its
 * recorded centres, against a popup centre or against a second snapshot.
 */
#include "toolbar/popup_placement.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace brivanta::toolbar {
namespace {

TEST(PopupPlacement, BesideTheAnchorWhereThereIsRoom) {
    const float inf = std::numeric_limits<float>::infinity();
    const core::RectF screen{0, 0, 1280, 720};
    struct Case {
        const char* name;
        core::RectF anchor, area;
        float width, height;
        core::RectF want;
    };
    // The gap to the anchor is 8 and the popup is centred on the anchor's height. In "left", the
    // right side would end at 1200 + 8 + 312 = 1520, past 1280, so x is 1000 - 8 - 312 = 680 and y
    // is 320 - 126 = 194. With room on neither side the popup ends at the area's right edge, 1200
    // - 312 = 888. Ending exactly on an edge still counts as room.
    const Case cases[] = {
        {"right, top clamped", {100, 50, 200, 40}, screen, 312, 252, {308, 0, 312, 252}},
        {"left", {1000, 300, 200, 40}, screen, 312, 252, {680, 194, 312, 252}},
        {"neither side", {100, 0, 1000, 40}, {0, 0, 1200, 720}, 312, 252, {888, 0, 312, 252}},
        {"narrow area", {10, 10, 20, 20}, {0, 0, 200, 300}, 312, 252, {0, 0, 200, 252}},
        {"infinite width", {100, 50, 200, 40}, screen, inf, 252, {0, 0, 1280, 252}},
        {"negative width", {100, 50, 200, 40}, screen, -5, 252, {308, 0, 0, 252}},
        {"taller than the area", {100, 50, 200, 40}, {0, 10, 1280, 100}, 312, 252, {308, 10, 312, 100}},
        {"ends exactly at the right edge", {100, 300, 200, 40}, {0, 0, 620, 720}, 312, 252, {308, 194, 312, 252}},
        {"starts exactly at the left edge", {320, 300, 300, 40}, {0, 0, 700, 720}, 312, 252, {0, 194, 312, 252}},
        {"offset area", {1400, 300, 100, 40}, {1280, 100, 640, 480}, 312, 252, {1508, 194, 312, 252}},
    };
    for (const auto& c : cases) {
        // Names the failing row, as all rows share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(place_popup_beside_anchor(c.anchor, c.area, c.width, c.height), c.want);
    }
}

}  // namespace
}  // namespace brivanta::toolbar

namespace brivanta::toolbar {
namespace {

// Bars below a selection on a 1920 × 1080 area: toolbar (496, 710, 704, 48), property bar below it.
const ToolbarLayout kBelow{{496, 710, 704, 48}, {900, 766, 300, 42}, {0, 0, 1920, 1080}, false};
// Bars stacked above a selection at the bottom: property bar over the toolbar.
const ToolbarLayout kAbove{{496, 642, 704, 48}, {900, 592, 300, 42}, {0, 0, 1920, 1080}, true};

TEST(ToolbarPopupPlacement, SizeLimitsAndDefaultAnchor) {
    const ToolbarLayout tiny{{20, 20, 40, 20}, {20, 44, 40, 20}, {0, 0, 70, 60}, false};
    // The area is smaller than the popup asked for, yet the size stops shrinking at 64 × 48.
    const auto r = place_toolbar_popup(tiny, 500, 500, std::nullopt, true);
    EXPECT_FLOAT_EQ(r.width, 64);
    EXPECT_FLOAT_EQ(r.height, 48);
    const auto right_aligned = place_toolbar_popup(kBelow, 300, 200, std::nullopt, false);
    // Without an anchor the popup ends where the property bar ends, 900 + 300.
    EXPECT_FLOAT_EQ(right_aligned.x + right_aligned.width, 1200);
    const auto anchored = place_toolbar_popup(kBelow, 300, 200, core::PointF{700, 730}, false);
    // With an anchor it starts 16 to the left of the anchor's centre, 700 - 16, and is not centred
    // on it.
    EXPECT_FLOAT_EQ(anchored.x, 684);
}

TEST(ToolbarPopupPlacement, VerticalChoice) {
    // Room on both sides, bars below the selection: below the bars.
    EXPECT_FLOAT_EQ(place_toolbar_popup(kBelow, 300, 200, std::nullopt, true).y, 808 + 8);
    // Stacked above with room above: above the bars.
    EXPECT_FLOAT_EQ(place_toolbar_popup(kAbove, 300, 200, std::nullopt, true).y, 592 - 200 - 8);
    // No room below: above.
    EXPECT_FLOAT_EQ(place_toolbar_popup(kBelow, 300, 300, std::nullopt, true).y, 710 - 300 - 8);
    // Neither: beside the bars, left when there is room, at the property bar's height.
    const auto side = place_toolbar_popup(kBelow, 300, 700, std::nullopt, true);
    EXPECT_FLOAT_EQ(side.x, 496 - 300 - 8);
    // The property bar's y of 766 would push a 700 high popup out of the area, so y is pulled up
    // until 12 remain below it.
    EXPECT_FLOAT_EQ(side.y, 1080 - 700 - 12);
    ToolbarLayout left_edge = kBelow;
    // Both bars move to x 100, where 100 - 300 - 8 is negative and the left side drops out. The
    // right side is measured from the wider toolbar, 100 + 704 = 804, not from the property bar's
    // end at 400.
    left_edge.toolbar.x = 100;
    left_edge.property.x = 100;
    const auto right_side = place_toolbar_popup(left_edge, 300, 700, std::nullopt, true);
    EXPECT_FLOAT_EQ(right_side.x, 804 + 8);
}

TEST(ToolbarPopupPlacement, FlyoutOrderOfPreference) {
    // With the last argument true the flyout opens on the side of the toolbar away from the
    // property bar; with false it opens on the property bar's side and takes its place. Here the
    // property bar is above, so true gives the toolbar's lower edge, 642 + 48 = 690, plus a gap of
    // 4.
    const auto stacked_row = place_toolbar_flyout(kAbove, 540, 44, 168, 100, true);
    EXPECT_FLOAT_EQ(stacked_row.y, 690 + 4);
    // The flyout lines up with the left edge of a button 44 wide centred at 540: 540 - 22 = 518.
    EXPECT_FLOAT_EQ(stacked_row.x, 518);
    EXPECT_FLOAT_EQ(place_toolbar_flyout(kAbove, 540, 44, 168, 100, false).y, 642 - 4 - 100);
    EXPECT_FLOAT_EQ(place_toolbar_flyout(kBelow, 540, 44, 168, 100, true).y, 710 - 4 - 100);
    EXPECT_FLOAT_EQ(place_toolbar_flyout(kBelow, 540, 44, 168, 100, false).y, 758 + 4);
    // Near the left edge the flyout starts at the margin.
    EXPECT_FLOAT_EQ(place_toolbar_flyout(kBelow, 10, 44, 168, 100, false).x, 12);
}

TEST(SelectionBarPopupPlacement, AboveBelowOrBeside) {
    // The rectangles are, in order, the bar, the area and the selection.
    SelectionBarLayout above_selection{{400, 260, 300, 32}, {0, 0, 1920, 1080}, {400, 300, 800, 400},
                                       SelectionBarForm::Full, 80};
    // An anchor that is not a number falls back to the bar's own x.
    EXPECT_EQ(place_selection_bar_popup(above_selection, 296, 200, std::nanf("")),
              (core::RectF{400, 260 - 4 - 200, 296, 200}));
    above_selection.bar.y = 100;
    above_selection.selection.y = 140;
    // No room above the bar: left of the selection when there is room there.
    EXPECT_EQ(place_selection_bar_popup(above_selection, 296, 200, 400),
              (core::RectF{400 - 4 - 296, 100, 296, 200}));
    above_selection.selection.x = 100;
    // The selection now starts at 100, which leaves no room for 296 on its left, so the popup goes
    // 4 past its right edge: 100 + 800 + 4. It keeps the bar's y.
    EXPECT_EQ(place_selection_bar_popup(above_selection, 296, 200, 400),
              (core::RectF{904, 100, 296, 200}));
    SelectionBarLayout below_selection{{400, 710, 300, 32}, {0, 0, 1920, 1080}, {400, 300, 800, 400},
                                       SelectionBarForm::Compact, 80};
    // The bar is below the selection, so the popup opens further down: 710 + 32 + 4. The anchor at
    // 2000 is clamped until the popup ends at the area's edge, with no margin.
    EXPECT_FLOAT_EQ(place_selection_bar_popup(below_selection, 296, 200, 2000).y, 746);
    EXPECT_FLOAT_EQ(place_selection_bar_popup(below_selection, 296, 200, 2000).x, 1920 - 296);
}

TEST(PopupProbes, KindRectsAndStability) {
    ToolbarLayoutSnapshot snapshot;
    snapshot.toolbar = kBelow;
    snapshot.popup = {PopupKind::Width, 0};
    snapshot.centres["width-menu"] = {1000, 787};
    snapshot.centres["primary-toolbar"] = {848, 734};
    // The popup hangs from the recorded centre of its kind's anchor element: 1000 - 16 = 984.
    const auto rect = popup_rect_for_kind(snapshot, 240, 120);
    EXPECT_FLOAT_EQ(rect.x, 984);
    // The true centre is 120 from the left: an offset of 0.4 passes, 1 does not.
    EXPECT_TRUE(probe_popup_centred(snapshot, 240, 120, {rect.x + 120.4f, rect.y + 60}, 2));
    EXPECT_FALSE(probe_popup_centred(snapshot, 240, 120, {rect.x + 121, rect.y + 60}, 2));
    snapshot.centres.erase("width-menu");
    // With the anchor's centre gone, the popup falls back to the property bar's right end.
    EXPECT_FLOAT_EQ(popup_rect_for_kind(snapshot, 240, 120).x, 1200 - 240);

    auto after = snapshot;
    after.centres["primary-toolbar"] = {848.5f, 734};
    EXPECT_TRUE(probe_primary_toolbar_stable(snapshot, after, 2));
    after.centres["primary-toolbar"] = {849, 734};
    EXPECT_FALSE(probe_primary_toolbar_stable(snapshot, after, 2));
    after = snapshot;
    after.toolbar.toolbar.width += 0.25f;
    // The centre is unchanged here, but a quarter of a pixel in the width alone is enough to fail.
    EXPECT_EQ(probe_primary_toolbar_stable(snapshot, after, 2).error().message().zh,
              "切换属性/选择/弹窗改变一级栏位置或尺寸");
    after.centres.erase("primary-toolbar");
    // A missing centre is reported as such, ahead of the changed width that is still in place.
    EXPECT_EQ(probe_primary_toolbar_stable(snapshot, after, 2).error().message().zh, "未绘制控件：primary-toolbar");
}

}  // namespace
}  // namespace brivanta::toolbar
