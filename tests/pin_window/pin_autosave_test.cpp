/*
 * Tests when a pin's content is written to disk and when its window state alone is.
 * decide_pin_autosave compares the present content with the stored one and keeps in the tracker
 * what it has seen so far, so the calls on one tracker form a sequence with rising times. Its
 * decision then feeds pin_window_state_changed, which allows the smaller write only when the
 * content is clean. Times are passed in as values, so nothing here waits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "pin_window/pin_autosave.hpp"

namespace brivanta::pin_window {
namespace {

using namespace std::chrono_literals;
using Decision = AutosaveDecision;

struct Content {
    // The number is 0 in every frame, so two snapshots can differ only by which frame they refer
    // to, not by its value.
    std::shared_ptr<int> frame = std::make_shared<int>(0);
    PinPresentationSnapshot snapshot() const {
        PinPresentationSnapshot s;
        s.frame.part = frame;
        s.content_width = 40;
        s.content_height = 30;
        return s;
    }
    // A new frame, as an adjustment or a redrawn drawing gives.
    void change() { frame = std::make_shared<int>(0); }
};

TEST(PinAutosave, ANewPinSavesAtOnceAndAReopenedOneOnlyAfterAChange) {
    const auto t0 = AutosaveClock::time_point{} + 100s;
    Content content;
    AutosaveTracker fresh;
    EXPECT_EQ(decide_pin_autosave(fresh, content.snapshot(), std::nullopt, t0), Decision::never_saved);

    AutosaveTracker reopened;
    const auto saved = content.snapshot();
    EXPECT_EQ(decide_pin_autosave(reopened, content.snapshot(), saved, t0), Decision::clean);
    EXPECT_EQ(decide_pin_autosave(reopened, content.snapshot(), saved, t0 + 10s), Decision::clean);
    content.change();
    // The waiting time starts when a change is first seen. Although 11 s have passed since the
    // first call, this is a fresh change and neither quiet nor overdue.
    EXPECT_EQ(decide_pin_autosave(reopened, content.snapshot(), saved, t0 + 11s), Decision::wait);
}

TEST(PinAutosave, OneChangeSavesAfterQuietAndContinuousChangesEveryThreeSeconds) {
    const auto t0 = AutosaveClock::time_point{} + 100s;
    Content content;
    const auto saved = content.snapshot();
    AutosaveTracker single;
    content.change();
    EXPECT_EQ(decide_pin_autosave(single, content.snapshot(), saved, t0), Decision::wait);
    EXPECT_EQ(decide_pin_autosave(single, content.snapshot(), saved, t0 + 749ms), Decision::wait);
    // The limit is inclusive: 749 ms without a further change still waits, 750 ms saves.
    EXPECT_EQ(decide_pin_autosave(single, content.snapshot(), saved, t0 + 750ms), Decision::quiet);

    // A change every 250 ms never goes quiet; the first unsaved one is 3 s old at t0 + 3 s.
    AutosaveTracker drawing;
    Decision last = Decision::clean;
    auto now = t0;
    // Twelve rounds, from t0 to t0 + 2.75 s, each with a new frame only 250 ms after the last. The
    // loop leaves now at exactly t0 + 3 s, where the age of the first unsaved change decides
    // although the content has just changed again.
    for (; now < t0 + 3s; now += 250ms) {
        content.change();
        last = decide_pin_autosave(drawing, content.snapshot(), saved, now);
        EXPECT_EQ(last, Decision::wait);
    }
    content.change();
    EXPECT_EQ(decide_pin_autosave(drawing, content.snapshot(), saved, now), Decision::overdue);
}

TEST(PinAutosave, AChangeDuringARunningSaveStaysDue) {
    const auto t0 = AutosaveClock::time_point{} + 100s;
    Content content;
    AutosaveTracker tracker;
    ASSERT_EQ(decide_pin_autosave(tracker, content.snapshot(), std::nullopt, t0), Decision::never_saved);
    const auto being_saved = content.snapshot();
    content.change();
    // The save finished with the content it took: that is now the stored one, the newer is due.
    EXPECT_EQ(decide_pin_autosave(tracker, content.snapshot(), being_saved, t0 + 100ms), Decision::wait);
    // The newer content was first seen at t0 + 100 ms, so it has been quiet for 800 ms, past the
    // 750 needed.
    EXPECT_EQ(decide_pin_autosave(tracker, content.snapshot(), being_saved, t0 + 900ms), Decision::quiet);
    // Going back to the stored content is clean again.
    EXPECT_EQ(decide_pin_autosave(tracker, being_saved, being_saved, t0 + 1s), Decision::clean);
}

TEST(PinAutosave, AFreedImageNeverPassesForANewOneAtTheSameAddress) {
    Content content;
    const auto saved = content.snapshot();
    content.change();
    EXPECT_NE(saved, content.snapshot());
    // Unchanged content must compare equal from one snapshot to the next, or it would never count
    // as clean.
    EXPECT_EQ(content.snapshot(), content.snapshot());
}

TEST(PinAutosave, WindowStateIsWrittenOnlyWhileTheContentIsStored) {
    PinSavedWindowState state;
    state.placement = {10, 20, 300, 200};
    PinSavedWindowState moved = state;
    moved.placement.x = 11;
    PinSavedWindowState through = state;
    through.click_through = true;
    PinSavedWindowState nan_zoom = state;
    // NaN is unequal even to itself, so a state holding it counts as changed when compared with
    // its own copy.
    nan_zoom.state.normal_zoom = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Decision decision;
        std::optional<PinSavedWindowState> saved;
        PinSavedWindowState current;
        bool changed;
    };
    for (const auto& c : {
             // With clean content and no window state saved yet, there is nothing to compare with,
             // so the state has to be written.
             Case{Decision::clean, std::nullopt, state, true},
             Case{Decision::clean, state, state, false},
             Case{Decision::clean, state, moved, true},
             Case{Decision::clean, state, through, true},
             Case{Decision::clean, nan_zoom, nan_zoom, true},
             Case{Decision::wait, state, moved, false},  // the full save soon writes it
             Case{Decision::never_saved, std::nullopt, state, false},
             Case{Decision::quiet, state, moved, false},
         }) {
        EXPECT_EQ(pin_window_state_changed(c.decision, c.saved, c.current), c.changed)
            << static_cast<int>(c.decision) << " " << c.current.placement.x;
    }
}

}  // namespace
}  // namespace brivanta::pin_window
