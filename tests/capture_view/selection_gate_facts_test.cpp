/*
 * Checks the facts drawn from a view to judge whether its selection may be replaced or handed on.
 * The first two tests read selection_gate_facts and pass the result to the capture functions,
 * which see only those values and not the view. The last test goes through hand_capture_to_pin and
 * looks at what the recording host received and what the view reports.
 */
#include "capture_view/selection_gate_facts.hpp"

#include <gtest/gtest.h>

#include "annotation/editor/text_edit.hpp"
#include "capture_view/capture_pointer.hpp"
#include "capture_view/editor_setup.hpp"
#include "capture_view/pin_handover.hpp"
#include "capture_view/view_fixture.hpp"
#include "support/offscreen_qt.hpp"
#include "settings/preferences.hpp"

namespace brivanta::capture_view {
namespace {

using image::PixelRect;

// A 400 × 300 desktop with the area {100, 60, 120, 80}.
CaptureView idle_view() {
    // One screen at the origin covers the whole canvas, so desktop and image coordinates are the
    // same numbers here and the edges lie at 400 and 300.
    CaptureViewInput input;
    input.source.canvas = {0, 0, 400, 300};
    input.source.images = {{testing::pattern_screen(0, 400, 300), {0, 0, 400, 300}}};
    input.screens = {{0, 0, 400, 300}};
    input.initial_area = PixelRect{100, 60, 120, 80};
    input.settings = settings::default_settings({});
    return new_capture_view(std::move(input));
}

// What the take-over asks of an early selection.
bool takes_over(const CaptureView& view, const PixelRect& candidate) {
    // The image size and both busy flags come from the same facts, so the answer rests on one
    // reading of the view.
    const auto facts = selection_gate_facts(view);
    return capture::resolve_candidate_selection(facts, facts.image_width, facts.image_height, candidate,
                                                facts.pointer_busy, facts.tool_busy)
        .has_value();
}

// The fit is decided by position plus size against the image size, and an exact touch of the edge
// still counts as inside.
TEST(SelectionGateFacts, AnIdleViewTakesAnEarlySelectionInsideTheFrozenDesktopOnly) {
    const auto view = idle_view();
    const auto facts = selection_gate_facts(view);
    EXPECT_EQ(facts.image_width, 400u);
    EXPECT_EQ(facts.image_height, 300u);
    EXPECT_EQ(facts.selection, (PixelRect{100, 60, 120, 80}));
    EXPECT_TRUE(capture::selection_snapshot_fits(facts));
    EXPECT_TRUE(capture::candidate_matches(facts, {100, 60, 120, 80}));

    EXPECT_TRUE(takes_over(view, {0, 0, 400, 300}));
    // The last pixel of the desktop: 399 + 1 = 400 and 299 + 1 = 300, both exactly on the edge.
    EXPECT_TRUE(takes_over(view, {399, 299, 1, 1}));
    // One pixel past the right or bottom edge, or empty: never taken over.
    EXPECT_FALSE(takes_over(view, {1, 0, 400, 300}));
    // Here 299 + 2 = 301 passes the bottom edge of 300, although the rectangle starts inside.
    EXPECT_FALSE(takes_over(view, {0, 299, 10, 2}));
    EXPECT_FALSE(takes_over(view, {10, 10, 0, 5}));
}

// The two answers are independent. An open popup still lets a candidate in but leaves the view
// unsettled, while a running job keeps candidates out though the snapshot fits. Only the area
// press fails both.
TEST(SelectionGateFacts, APressAPopupOrAJobKeepsTheViewFromSettling) {
    struct Case {
        const char* name;
        void (*change)(CaptureView&);
        bool takes_over;  // a candidate inside the desktop
        bool settled;     // the snapshot and match tests
    };
    const Case cases[] = {
        {"area press", [](CaptureView& v) { v.pointer_press.begin({}); }, false, false},
        {"open popup", [](CaptureView& v) { v.popup.show(PopupKind::Finish); }, true, false},
        {"save running", [](CaptureView& v) { v.jobs.start_save(); }, false, true},
        {"pin hand-over running", [](CaptureView& v) { v.jobs.start_handover(); }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = idle_view();
        c.change(view);
        // The candidate lies well inside the 400 × 300 desktop, so a refusal can come only from
        // the state the case set up.
        EXPECT_EQ(takes_over(view, {10, 10, 50, 50}), c.takes_over);
        const auto facts = selection_gate_facts(view);
        EXPECT_EQ(capture::selection_snapshot_fits(facts), c.settled);
        // Unsettled, or settled with a job that keeps every candidate out: no rectangle matches.
        EXPECT_FALSE(capture::candidate_matches(facts, {100, 60, 120, 80}));
    }
}

// The pin takes a snapshot of the selection only while nothing is changing it; an open text edit
// is committed first, so what the user typed is pinned.
TEST(SelectionGateFacts, ThePinTakesOnlyASettledSelection) {
    // A refused hand-over must leave three traces alike: no pin at the host, no hand-over job
    // running and a status message for the user. A successful one has the opposite of each.
    struct Case {
        const char* name;
        void (*change)(CaptureView&);
        bool pinned;
    };
    const Case cases[] = {
        {"settled", [](CaptureView&) {}, true},
        {"open popup", [](CaptureView& v) { v.popup.show(PopupKind::Finish); }, false},
        {"area press", [](CaptureView& v) { v.pointer_press.begin({}); }, false},
        {"open text edit",
         [](CaptureView& v) {
             brivanta::testing::start_offscreen_qt();  // text boxes are measured with the text engine
             // The tool has to be chosen before the press, since it is the Text tool that turns
             // the click into an open text edit.
             capture_view::testing::set_tool_alone(v.editing, annotation::Tool::Text);
             testing::RecordingHost host;
             // Press and release fall on the same point inside the area {10, 10, 40, 20}, so this
             // is a click and not a drag.
             capture_view_pointer_down(v, {{12, 14}, ui::MouseButton::left, 1, {}}, host);
             capture_view_pointer_up(v, {{12, 14}, ui::MouseButton::left, 1, {}}, host);
             // Confirms that the edit is really open; without it the case would pass just like the
             // settled one and show nothing about the commit.
             EXPECT_TRUE(v.editing.editor().text_edit);
             v.editing.apply(annotation::editor_replace_edit_text, "hi");
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = testing::pattern_view(PixelRect{10, 10, 40, 20});
        c.change(view);
        // A separate host from the one used while preparing the case, so it records only what the
        // hand-over does.
        testing::RecordingHost host;
        hand_capture_to_pin(view, {0x1234, 10, 11}, host);
        EXPECT_EQ(host.pins.size(), c.pinned ? 1u : 0u);
        EXPECT_EQ(view.jobs.handing_over(), c.pinned);
        EXPECT_EQ(view.output.status_message().empty(), c.pinned) << view.output.status_message();
        if (c.pinned) {
            // Finding no open edit after the hand-over shows that it was closed on the way, before
            // the job was left running.
            EXPECT_FALSE(view.editing.editor().text_edit);
            // The pin's area is in desktop coordinates. The pattern view's canvas starts at (-60,
            // 10), so the area's corner (10, 10) becomes (-60 + 10, 10 + 10) = (-50, 20), and the
            // size stays 40 × 20.
            EXPECT_EQ(host.pins[0].content.area, (core::DesktopRect{-50, 20, 40, 20}));
        }
    }
}

}  // namespace
}  // namespace brivanta::capture_view
