/*
 * Checks the conditions under which a selection may be taken over, saved, matched or given a hover
 * panel. Each function reads a plain view of the capture's state and answers yes or no, or gives a
 * rectangle. The tests start from a view that passes and change one thing at a time, so a refusal
 * points to that one condition. Rectangles are in image pixels, while the hover panel is placed in
 * logical pixels, which are half as many at the scale used here.
 */
#include "capture/selection_gates.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace brivanta::capture {
namespace {

// Only the image size is set; the other fields keep their defaults, which must count as idle. The
// default interaction mode is neither 0 nor 1, since the tests below use each of those as a
// refusing value.
SelectionGateView idle_view() {
    SelectionGateView view;
    view.image_width = 400;
    view.image_height = 300;
    return view;
}

TEST(SelectionGates, ACandidateIsTakenOverOnlyInsideTheImageOfAnIdleView) {
    // 100 + 300 = 400 and 50 + 250 = 300, so an edge equal to the image size is still inside; one
    // more pixel of width makes 401 and is refused.
    const image::PixelRect inside{100, 50, 300, 250};  // reaches the right and bottom edges exactly
    const image::PixelRect one_past{100, 50, 301, 250};
    struct Case {
        const char* name;
        void (*change)(SelectionGateView&);
        bool pointer_busy, tool_busy;
        bool taken;
    };
    // The two busy flags are passed beside the view, the other obstacles are set in it. Each case
    // has just one obstacle.
    const Case cases[] = {
        {"idle", [](SelectionGateView&) {}, false, false, true},
        {"pointer busy", [](SelectionGateView&) {}, true, false, false},
        {"tool busy", [](SelectionGateView&) {}, false, true, false},
        {"committed selection", [](SelectionGateView& v) { v.committed_selection = true; }, false, false, false},
        {"drag anchor", [](SelectionGateView& v) { v.drag_anchor = true; }, false, false, false},
        {"pending resize", [](SelectionGateView& v) { v.pending_resize = true; }, false, false, false},
        {"editor busy", [](SelectionGateView& v) { v.editor_idle = false; }, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = idle_view();
        c.change(view);
        const auto got = resolve_candidate_selection(view, 400, 300, inside, c.pointer_busy, c.tool_busy);
        EXPECT_EQ(got.has_value(), c.taken);
        if (got) {
            EXPECT_EQ(*got, inside);
        }
    }
    EXPECT_FALSE(resolve_candidate_selection(idle_view(), 400, 300, one_past, false, false));
    // A rectangle without width is refused although its position is inside the image.
    EXPECT_FALSE(resolve_candidate_selection(idle_view(), 400, 300, image::PixelRect{10, 10, 0, 5}, false, false));
    EXPECT_FALSE(resolve_candidate_selection(idle_view(), 400, 300, std::nullopt, false, false));
}

TEST(SelectionGates, TheSnapshotFitsASettledViewWithASelectionInsideTheFrozenImage) {
    auto view = idle_view();
    EXPECT_FALSE(selection_snapshot_fits(view));  // nothing selected
    view.selection = image::PixelRect{0, 0, 400, 300};
    EXPECT_TRUE(selection_snapshot_fits(view));
    // Same size as the image but moved by one pixel, so it ends at 401.
    view.selection = image::PixelRect{1, 0, 400, 300};
    EXPECT_FALSE(selection_snapshot_fits(view));
    // Well inside the image, so the refusals in the loop come from the changed field and not from
    // the bounds.
    view.selection = image::PixelRect{10, 10, 20, 20};
    // The plus sign turns each lambda into a plain function pointer; without it the four would
    // have different types and could not share one list.
    for (auto unsettle : {+[](SelectionGateView& v) { v.interaction_flags = true; },
                          +[](SelectionGateView& v) { v.interaction_mode = 1; },
                          +[](SelectionGateView& v) { v.image_viewport_shown = true; },
                          +[](SelectionGateView& v) { v.editor_idle = false; }}) {
        auto changed = view;
        unsettle(changed);
        EXPECT_FALSE(selection_snapshot_fits(changed));
    }
}

TEST(SelectionGates, ACandidateMatchesOnlyItselfInASettledViewWithoutCropEdit) {
    const image::PixelRect rect{20, 30, 40, 50};
    auto view = idle_view();
    EXPECT_TRUE(candidate_matches(view, rect));
    // 20 + 400 = 420 is past the image width of 400.
    EXPECT_FALSE(candidate_matches(view, image::PixelRect{20, 30, 400, 50}));  // past the image
    auto popup = view;
    popup.interaction_flags = true;  // a popup is open: equal rectangles still do not match
    EXPECT_FALSE(candidate_matches(popup, rect));
    // Crop editing and a busy tool each prevent a match on their own, so each is set in its own
    // copy of the passing view.
    auto crop = view;
    crop.crop_edit_active = true;
    EXPECT_FALSE(candidate_matches(crop, rect));
    auto busy = view;
    busy.tool_busy = true;
    EXPECT_FALSE(candidate_matches(busy, rect));
}

// Two screens side by side at scale 2: 300 × 300 image pixels (150 logical wide), then 600 × 300
// (300 logical wide).
struct TwoScreens {
    std::vector<image::PixelRect> screens{{0, 0, 300, 300}, {300, 0, 600, 300}};
    // The selection covers both screens, so the hover tests can place the pointer on either one
    // without leaving it.
    SelectionGateView view = [] {
        auto v = idle_view();
        v.image_width = 900;
        v.image_height = 300;
        v.selection = image::PixelRect{0, 0, 900, 300};
        return v;
    }();
    HoverPanelRequest at(float image_x, float image_y) const {
        // The same point is given in image pixels and, halved, in logical pixels. 450 × 150 is the
        // logical size of the 900 × 300 image.
        return {{image_x, image_y}, {image_x / 2, image_y / 2}, screens, 0, 450, 150, 2};
    }
};

TEST(SelectionGates, TheHoverPanelIsPushedBackInsideTheScreenUnderThePointer) {
    const TwoScreens layout;
    struct Case {
        const char* name;
        float x, y;
        core::RectF want;
    };
    // The panel is 180 × 108 logical pixels, narrowed to 150 on the first screen. It starts at the
    // pointer and is pushed back where it would stick out: pointer y 280 is logical 140, moved up
    // to 150 - 108 = 42, and pointer x 860 is logical 430, moved left to 450 - 180 = 270.
    const Case cases[] = {
        {"narrow screen: as wide as the screen", 20, 40, {0, 20, 150, 108}},
        {"narrow screen, near its bottom right", 260, 280, {0, 42, 150, 108}},
        {"wide screen: at the pointer", 400, 10, {200, 5, 180, 108}},
        {"20 logical pixels left of the right edge", 860, 10, {270, 5, 180, 108}},
        {"on the first screen's right edge: the next screen", 300, 10, {150, 5, 180, 108}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selection_hover_panel_rect(layout.view, layout.at(c.x, c.y)), c.want);
    }
}

TEST(SelectionGates, AHoverPanelOnTheLastRightEdgeOrOutsideAnIdleSelectionDoesNotOpen) {
    TwoScreens layout;
    // A right edge belongs to the screen that follows it, so x = 300 finds the second screen but x
    // = 900 finds none.
    EXPECT_FALSE(selection_hover_panel_rect(layout.view, layout.at(900, 10)));  // no screen to the right
    auto small = layout.view;
    small.selection = image::PixelRect{0, 0, 100, 100};
    // The pointer is on a screen but at x = 150, outside a selection that ends at 100.
    EXPECT_FALSE(selection_hover_panel_rect(small, layout.at(150, 10)));
    for (auto block : {+[](SelectionGateView& v) { v.hover_suppressed = true; },
                       +[](SelectionGateView& v) { v.editor_idle = false; },
                       +[](SelectionGateView& v) { v.interaction_mode = 0; },
                       +[](SelectionGateView& v) { v.image_viewport_shown = true; }}) {
        auto blocked = layout.view;
        block(blocked);
        EXPECT_FALSE(selection_hover_panel_rect(blocked, layout.at(20, 40)));
    }
    // A NaN position must not open a panel, whatever the valid y.
    EXPECT_FALSE(selection_hover_panel_rect(layout.view, layout.at(std::nanf(""), 40)));
    // 300 + 601 = 901 is more than the image width of 900. The pointer at x = 400 would open a
    // panel with the original width, so the bad screen rectangle alone causes the refusal.
    layout.screens[1].width = 601;  // reaches past the frozen image
    EXPECT_FALSE(selection_hover_panel_rect(layout.view, layout.at(400, 10)));
}

}  // namespace
}  // namespace brivanta::capture
