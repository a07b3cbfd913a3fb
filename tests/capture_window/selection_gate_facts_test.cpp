/*
 * Checks that a capture view is reduced to facts which make the capture module's own predicates
 * give the right answers. Each test builds a view with idle_view, turns it into facts and passes
 * these to selection_snapshot_fits and candidate_matches, and through takes_over to
 * resolve_candidate_selection. The first test varies the candidate on an unchanged view; the
 * second keeps the candidate and varies the view's state.
 */
#include "capture_window/selection_gate_facts.hpp"

#include <gtest/gtest.h>

#include "capture_view/view_fixture.hpp"
#include "settings/preferences.hpp"

namespace brivanta::capture_window {
namespace {

using image::PixelRect;

// A 400 × 300 desktop with the area {100, 60, 120, 80}.
capture_view::CaptureView idle_view() {
    capture_view::CaptureViewInput input;
    input.source.canvas = {0, 0, 400, 300};
    input.source.images = {{capture_view::testing::pattern_screen(0, 400, 300), {0, 0, 400, 300}}};
    input.screens = {{0, 0, 400, 300}};
    input.initial_area = PixelRect{100, 60, 120, 80};
    input.settings = settings::default_settings({});
    return capture_view::new_capture_view(std::move(input));
}

// What the take-over asks of an early selection.
bool takes_over(const capture_view::CaptureView& view, const PixelRect& candidate) {
    // The bounds come from the same facts as the busy flags, so a candidate is judged against the
    // frozen desktop's own size.
    const auto facts = selection_gate_facts(view);
    return capture::resolve_candidate_selection(facts, facts.image_width, facts.image_height, candidate,
                                                facts.pointer_busy, facts.tool_busy)
        .has_value();
}

TEST(SelectionGateFacts, AnIdleViewTakesAnEarlySelectionInsideTheFrozenDesktopOnly) {
    const auto view = idle_view();
    const auto facts = selection_gate_facts(view);
    EXPECT_EQ(facts.image_width, 400u);
    EXPECT_EQ(facts.image_height, 300u);
    EXPECT_EQ(facts.selection, (PixelRect{100, 60, 120, 80}));
    EXPECT_TRUE(capture::selection_snapshot_fits(facts));
    EXPECT_TRUE(capture::candidate_matches(facts, {100, 60, 120, 80}));

    EXPECT_TRUE(takes_over(view, {0, 0, 400, 300}));
    // The far edges are exclusive: this pixel ends at 399 + 1 = 400 and 299 + 1 = 300 and just
    // fits, while the 2-pixel height from 299 below ends at 301 and does not.
    EXPECT_TRUE(takes_over(view, {399, 299, 1, 1}));
    // One pixel past the right or bottom edge, or empty: never taken over.
    EXPECT_FALSE(takes_over(view, {1, 0, 400, 300}));
    EXPECT_FALSE(takes_over(view, {0, 299, 10, 2}));
    EXPECT_FALSE(takes_over(view, {10, 10, 0, 5}));
}

TEST(SelectionGateFacts, APressAPopupOrAJobKeepsTheViewFromSettling) {
    struct Case {
        const char* name;
        void (*change)(capture_view::CaptureView&);
        bool takes_over;  // a candidate inside the desktop
        bool settled;     // the snapshot and match tests
    };
    // The two expectations are independent. An open popup unsettles the snapshot but still lets a
    // candidate in, and a running save or hand-over does the reverse.
    const Case cases[] = {
        {"area press", [](capture_view::CaptureView& v) { v.area_press = capture_view::AreaPress{}; }, false, false},
        {"open popup", [](capture_view::CaptureView& v) { v.open_popup = 11; }, true, false},
        {"save running", [](capture_view::CaptureView& v) { v.save_busy = true; }, false, true},
        {"pin hand-over running", [](capture_view::CaptureView& v) { v.handoff_in_progress = true; }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each row keeps one row's change from reaching the next.
        auto view = idle_view();
        c.change(view);
        EXPECT_EQ(takes_over(view, {10, 10, 50, 50}), c.takes_over);
        const auto facts = selection_gate_facts(view);
        EXPECT_EQ(capture::selection_snapshot_fits(facts), c.settled);
        // Unsettled, or settled with a job that keeps every candidate out: no rectangle matches.
        EXPECT_FALSE(capture::candidate_matches(facts, {100, 60, 120, 80}));
    }
}

}  // namespace
}  // namespace brivanta::capture_window
