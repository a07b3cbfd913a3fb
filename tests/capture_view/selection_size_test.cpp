/*
 * Checks the size popup from opening to applying. Opening records the selection as the popup's
 * origin, and applying takes that origin back together with the wanted rectangle, so a popup whose
 * view has moved on can be told apart from a current one. Applying returns nothing on success and
 * a bilingual reason on refusal.
 */
#include "capture_view/selection_size.hpp"

#include <gtest/gtest.h>

#include "annotation/editor/operations.hpp"
#include "capture_view/capture_dispatcher.hpp"
#include "capture_view/editor_setup.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::pattern_view;

// Opening is refused while a job runs, while a drag is under way or when there is nothing to
// resize. A refusal is silent: no popup and no status message.
TEST(SelectionSize, OpensOnlyOverAnIdleSelection) {
    struct Case {
        const char* name;
        void (*prepare)(CaptureView&);
        bool opens;
    };
    const Case cases[] = {
        {"idle", [](CaptureView&) {}, true},
        {"saving", [](CaptureView& v) { v.jobs.start_save(); }, false},
        {"job", [](CaptureView& v) { v.jobs.start_recognition(); }, false},
        {"hand-over", [](CaptureView& v) { v.jobs.start_handover(); }, false},
        {"drag", [](CaptureView& v) { v.pointer_press.begin({3, 4}); }, false},
        {"toolbar drag", [](CaptureView& v) { v.input_holds.set_toolbar_drag(true); }, false},
        {"no selection", [](CaptureView& v) { set_selection(v, std::nullopt); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = pattern_view(PixelRect{5, 6, 20, 10});
        c.prepare(view);
        EXPECT_EQ(open_selection_size(view), c.opens);
        EXPECT_EQ(view.popup.kind(), c.opens ? PopupKind::SelectionSize : PopupKind::None);
        EXPECT_TRUE(view.output.status_message().empty());
        if (c.opens) {
            // The recorded selection is what a later apply is checked against, so it must equal
            // the area at the moment of opening.
            EXPECT_EQ(view.selection.size_input()->selection, (PixelRect{5, 6, 20, 10}));
        }
    }
}

// The general toggle action must not bypass the checks of open_selection_size: it opens nothing
// while a save runs, and the same action works once the save has ended.
TEST(SelectionSize, TogglePopupRunsTheOpeningChecks) {
    auto view = pattern_view(PixelRect{5, 6, 20, 10});
    testing::RecordingHost host;
    view.jobs.start_save();
    // The action carries the popup kind as a plain byte, hence the cast.
    dispatch_capture_action(view, {CaptureActionKind::TogglePopup, static_cast<std::uint8_t>(PopupKind::SelectionSize)}, host);
    EXPECT_EQ(view.popup.kind(), PopupKind::None);
    view.jobs.end_save();
    dispatch_capture_action(view, {CaptureActionKind::TogglePopup, static_cast<std::uint8_t>(PopupKind::SelectionSize)}, host);
    EXPECT_EQ(view.popup.kind(), PopupKind::SelectionSize);
    // An open popup without a recorded origin could not be applied, so both are checked.
    ASSERT_TRUE(view.selection.size_input().has_value());
}

TEST(SelectionSize, AppliesAsOneEditorStepAndCloses) {
    auto view = pattern_view(PixelRect{5, 6, 20, 10});
    ASSERT_TRUE(open_selection_size(view));
    // Copied out, because a successful apply clears the view's own record along with closing the
    // popup.
    const auto origin = *view.selection.size_input();
    const auto counter = view.editing.editor().change_counter;
    // The pattern view is 100 × 40, and this rectangle ends exactly on both edges: 60 + 40 = 100
    // and 1 + 39 = 40.
    EXPECT_EQ(apply_selection_size(view, origin, {60, 1, 40, 39}), std::nullopt);  // to the right and bottom edge
    EXPECT_EQ(selection_rect(view), (PixelRect{60, 1, 40, 39}));
    // A single step of the counter shows that position and size change together, not as two edits.
    EXPECT_EQ(view.editing.editor().change_counter, counter + 1);
    EXPECT_EQ(view.popup.kind(), PopupKind::None);
    EXPECT_FALSE(view.selection.size_input().has_value());
}

// Two kinds of refusal are told apart by their message: the view or selection is no longer the one
// the popup opened on, or the rectangle itself does not fit.
TEST(SelectionSize, RefusesAStalePopupOrAnUnfitRectangle) {
    const auto capture_changed = core::BilingualText{"截图状态已改变，请重新打开尺寸输入", "Capture changed; reopen the size input"};
    struct Case {
        const char* name;
        void (*prepare)(CaptureView&);
        PixelRect rect;
        std::string en;
    };
    // All cases but the last ask for {0, 0, 10, 10}, which fits, so their refusal comes from the
    // changed state. The last leaves the state alone and asks for 60 + 41 = 101 pixels on a canvas
    // 100 wide.
    const Case cases[] = {
        {"refreshed", [](CaptureView& v) { v.frozen.replace_image(v.frozen.source(), v.frozen.cursor_overlay()); }, {0, 0, 10, 10}, capture_changed.en},
        {"popup closed", [](CaptureView& v) { v.popup.close(); }, {0, 0, 10, 10}, capture_changed.en},
        {"inactive", [](CaptureView& v) { v.session.set_activated(false); }, {0, 0, 10, 10}, capture_changed.en},
        {"saving", [](CaptureView& v) { v.jobs.start_save(); }, {0, 0, 10, 10}, capture_changed.en},
        {"selection moved", [](CaptureView& v) { capture_view::testing::place_area(v.editing, annotation::EditorRect{1, 1, 5, 5}); }, {0, 0, 10, 10},
         "Selection changed; reopen the size input"},
        {"one pixel too wide", [](CaptureView&) {}, {60, 0, 41, 40},
         "Selection must fit the desktop with positive width and height"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = pattern_view(PixelRect{5, 6, 20, 10});
        ASSERT_TRUE(open_selection_size(view));
        // Taken before the case changes the view, so it plays the part of the popup's old
        // knowledge.
        const auto origin = *view.selection.size_input();
        c.prepare(view);
        // Read after the change, because one case moves the area itself; what must stay untouched
        // is the area as apply found it.
        const auto before = view.editing.editor().area;
        const auto refusal = apply_selection_size(view, origin, c.rect);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->en, c.en);
        EXPECT_EQ(view.editing.editor().area, before);
    }
}

}  // namespace
}  // namespace brivanta::capture_view
