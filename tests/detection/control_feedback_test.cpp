#include <gtest/gtest.h>

#include <cmath>

#include "detection/control_feedback.hpp"

namespace brivanta::detection {
namespace {

using namespace std::chrono_literals;

constexpr platform::NativeWindow kWindow = 7;
const FeedbackInstant kStart{};

HoverCandidate window_frame() {
    HoverCandidate c;
    c.label = "Editor";
    c.rectangle = {0, 0, 800, 600};
    c.window = kWindow;
    c.window_level = true;
    return c;
}

// A finished control answer, as the probe reports one at index 0.
HoverCandidate control(const char* label, CanvasRect rect, CanvasPoint probe) {
    HoverCandidate c;
    c.label = label;
    c.rectangle = rect;
    c.window = kWindow;
    c.probe_point = probe;
    c.control = c.complete = c.finished = c.leaf = true;
    return c;
}

FeedbackPointer at(std::int32_t x, std::int32_t y, bool over_window = true) {
    return {{x, y}, over_window, over_window ? kWindow : 0};
}

TEST(ControlFeedback, ControlsReplaceTheWindowAtOnceAndLingerBeforeFallingBack) {
    ControlFeedback feedback(kStart);
    const auto button = control("OK", {100, 100, 80, 30}, {110, 110});
    ASSERT_EQ(feedback.update_snap_feedback(window_frame(), at(110, 110), kStart)->label, "Editor");

    // The button refines the window frame: drawn at once, no animation.
    const auto shown = feedback.update_snap_feedback(button, at(110, 110), kStart + 5ms);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->rectangle, button.rectangle);
    EXPECT_FALSE(shown->animating);
    EXPECT_TRUE(feedback.feedback_keeps_control(at(110, 110), kStart + 5ms));
    EXPECT_FALSE(feedback.feedback_allows_window(true, kWindow, kStart + 5ms));

    // Answers fall back to the window: the button lingers for a second, then the window returns.
    EXPECT_EQ(feedback.update_snap_feedback(window_frame(), at(111, 110), kStart + 10ms)->label, "OK");
    EXPECT_EQ(feedback.next_feedback_deadline(), kStart + 10ms + 1s);
    EXPECT_EQ(feedback.update_snap_feedback(window_frame(), at(111, 110), kStart + 1009ms)->label, "OK");
    EXPECT_TRUE(feedback.feedback_allows_window(true, kWindow, kStart + 1010ms));
    EXPECT_EQ(feedback.update_snap_feedback(window_frame(), at(111, 110), kStart + 1010ms)->label, "Editor");

    // Leaving the window hides a lingering control at once.
    ASSERT_TRUE(feedback.update_snap_feedback(button, at(110, 110), kStart + 2s));
    EXPECT_FALSE(feedback.update_snap_feedback(std::nullopt, at(900, 700, false), kStart + 2s + 1ms));
}

TEST(ControlFeedback, LargeJumpsWaitForTheDebounceOrARestingPointer) {
    const auto small = control("Field", {100, 100, 50, 20}, {110, 110});
    // Five times the area, its probe point away from the pointer.
    const auto large = control("Panel", {90, 90, 125, 40}, {200, 120});
    for (const bool resting : {false, true}) {
        SCOPED_TRACE(resting ? "pointer at rest" : "pointer moving");
        ControlFeedback feedback(kStart);
        ASSERT_TRUE(feedback.update_snap_feedback(small, at(110, 110), kStart));
        EXPECT_EQ(feedback.update_snap_feedback(large, at(112, 110), kStart + 1ms)->label, "Field");
        EXPECT_EQ(feedback.next_feedback_deadline(), kStart + 1ms + 32ms);
        auto now = kStart + 1ms;
        std::int32_t x = 112;
        while (now < kStart + 31ms) {
            now += 6ms;
            if (!resting) ++x;
            EXPECT_EQ(feedback.update_snap_feedback(large, at(x, 110), now)->label, "Field");
        }
        // Resting 32 ms ends the wait early; a moving pointer waits the full 100 ms.
        const auto release = resting ? kStart + 1ms + 32ms : kStart + 1ms + 100ms;
        if (!resting) {
            EXPECT_EQ(feedback.update_snap_feedback(large, at(++x, 110), release - 1ms)->label, "Field");
        }
        EXPECT_EQ(feedback.update_snap_feedback(large, at(x, 110), release)->label, "Panel");
    }
}

TEST(ControlFeedback, WheelMovesAnimateWithAnEaseOut) {
    ControlFeedback feedback(kStart);
    const auto button = control("OK", {100, 100, 80, 30}, {110, 110});
    auto panel = control("Panel", {60, 40, 300, 200}, {110, 110});
    panel.wheel_chosen = true;
    ASSERT_TRUE(feedback.update_snap_feedback(button, at(110, 110), kStart));
    auto frame = feedback.update_snap_feedback(panel, at(110, 110), kStart);
    ASSERT_TRUE(frame && frame->animating);
    EXPECT_EQ(frame->rectangle, button.rectangle);

    // Halfway through 100 ms the ease-out has covered 1 − 0.5³ = 87.5 % of each edge's way.
    frame = feedback.update_snap_feedback(panel, at(110, 110), kStart + 50ms);
    const auto edge = [](double from, double to) {
        return static_cast<std::uint32_t>(std::lround(from + (to - from) * 0.875));
    };
    const std::uint32_t left = edge(100, 60), top = edge(100, 40);
    EXPECT_EQ(frame->rectangle, (CanvasRect{left, top, edge(180, 360) - left, edge(130, 240) - top}));
    frame = feedback.update_snap_feedback(panel, at(110, 110), kStart + 100ms);
    EXPECT_EQ(frame->rectangle, panel.rectangle);
    EXPECT_FALSE(frame->animating);

    EXPECT_EQ(feedback_animation_duration(button.rectangle, panel.rectangle), 100ms);
    EXPECT_EQ(feedback_animation_duration(button.rectangle, {0, 0, 1000, 1000}), 140ms);
    EXPECT_EQ(feedback_animation_duration({0, 0, 0, 10}, button.rectangle), 140ms);
    // Far apart: the box spans 800 × 800 = 640,000 pixels.
    EXPECT_EQ(feedback_animation_duration({0, 0, 100, 100}, {700, 700, 100, 100}), 140ms);
}

TEST(ControlFeedback, WithoutSnapAWheelChoiceHoldsUntilThePointerRests) {
    ControlFeedback feedback(kStart);
    auto button = control("OK", {100, 100, 80, 30}, {110, 110});
    button.wheel_chosen = true;
    ASSERT_TRUE(feedback.update_window_feedback(button, at(110, 110), kStart));

    // Off the button, over the window: held while the pointer moved less than 150 ms ago.
    auto frame = feedback.update_window_feedback(window_frame(), at(400, 300), kStart + 10ms);
    EXPECT_EQ(frame->label, "OK");
    EXPECT_TRUE(frame->animating);
    frame = feedback.update_window_feedback(window_frame(), at(400, 300), kStart + 159ms);
    EXPECT_EQ(frame->label, "OK");

    // Rested 150 ms: the window frame replaces it over 32 ms.
    frame = feedback.update_window_feedback(window_frame(), at(400, 300), kStart + 160ms);
    EXPECT_EQ(frame->label, "Editor");
    EXPECT_TRUE(frame->animating);
    EXPECT_EQ(frame->rectangle, button.rectangle);
    frame = feedback.update_window_feedback(window_frame(), at(400, 300), kStart + 192ms);
    EXPECT_EQ(frame->rectangle, window_frame().rectangle);
    EXPECT_FALSE(frame->animating);
}

TEST(ControlFeedback, APendingJumpIsReleasedByANewProbePointOrTheDebounceAlone) {
    const auto small = control("Field", {100, 100, 50, 20}, {110, 110});
    const auto large = control("Panel", {90, 90, 125, 40}, {200, 120});
    auto moved_probe = large;
    moved_probe.probe_point = CanvasPoint{201, 120};
    struct Case {
        const char* name;
        HoverCandidate second;      // the same candidate seen again, as the next answer gives it
        FeedbackClock::duration at; // since the first sighting, the pointer moving all along
        const char* shown;
    };
    const Case cases[] = {
        {"same answer, 99 ms", large, 99ms, "Field"},
        {"same answer, 100 ms", large, 100ms, "Panel"},
        {"new probe point, 2 ms", moved_probe, 2ms, "Panel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControlFeedback feedback(kStart);
        ASSERT_TRUE(feedback.update_snap_feedback(small, at(110, 110), kStart));
        EXPECT_EQ(feedback.update_snap_feedback(large, at(111, 110), kStart + 1ms)->label, "Field");
        // One pixel further every millisecond: the pointer never rests.
        for (int ms = 2; ms < 1 + c.at / 1ms; ++ms)
            ASSERT_EQ(
                feedback.update_snap_feedback(large, at(110 + ms, 110), kStart + ms * 1ms)->label,
                "Field");
        const auto x = static_cast<std::int32_t>(111 + c.at / 1ms);
        EXPECT_EQ(feedback.update_snap_feedback(c.second, at(x, 110), kStart + 1ms + c.at)->label,
                  c.shown);
    }
    // A candidate that no longer qualifies drops the pending one: its wait starts again.
    ControlFeedback feedback(kStart);
    ASSERT_TRUE(feedback.update_snap_feedback(small, at(110, 110), kStart));
    ASSERT_TRUE(feedback.update_snap_feedback(large, at(111, 110), kStart + 1ms));
    auto unfinished = large;
    unfinished.finished = false;
    EXPECT_EQ(feedback.update_snap_feedback(unfinished, at(112, 110), kStart + 50ms)->label,
              "Field");
    EXPECT_EQ(feedback.next_feedback_deadline(), kStart + 50ms + 1s); // only the linger is due
    EXPECT_EQ(feedback.update_snap_feedback(large, at(113, 110), kStart + 101ms)->label, "Field");
    EXPECT_EQ(feedback.next_feedback_deadline(), kStart + 101ms + 32ms);
}

TEST(ControlFeedback, WithoutSnapTheHoldYieldsToWheelChoicesAndControlsThatDoNotEncloseIt) {
    auto button = control("OK", {100, 100, 80, 30}, {110, 110});
    button.wheel_chosen = true;
    auto panel = control("Panel", {60, 40, 300, 200}, {110, 110});
    panel.leaf = false;
    auto neighbour = control("Cancel", {200, 100, 80, 30}, {210, 110});
    auto repick = panel;
    repick.recent_repick = true;
    auto wheel_panel = panel;
    wheel_panel.wheel_chosen = true;
    struct Case {
        const char* name;
        std::optional<HoverCandidate> candidate;
        FeedbackPointer pointer;
        const char* shown; // nullptr: nothing drawn
    };
    const Case cases[] = {
        {"no candidate", std::nullopt, at(400, 300), "OK"},
        {"a window frame", window_frame(), at(400, 300), "OK"},
        {"an enclosing panel", panel, at(150, 110), "OK"},
        {"a complete leaf beside it", neighbour, at(210, 110), "Cancel"},
        {"a recently repicked panel", repick, at(150, 110), "Panel"},
        {"a panel chosen with the wheel", wheel_panel, at(150, 110), "Panel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControlFeedback feedback(kStart);
        ASSERT_TRUE(feedback.update_window_feedback(button, at(110, 110), kStart));
        const auto frame = feedback.update_window_feedback(c.candidate, c.pointer, kStart + 20ms);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->label, c.shown);
        EXPECT_TRUE(frame->animating); // held, or moving over 32 ms
    }
    // Appearing and disappearing are immediate; the same target again refreshes without motion.
    ControlFeedback feedback(kStart);
    auto frame = feedback.update_window_feedback(window_frame(), at(400, 300), kStart);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->animating);
    auto renamed = window_frame();
    renamed.label = "Editor — saved";
    frame = feedback.update_window_feedback(renamed, at(401, 300), kStart + 5ms);
    EXPECT_EQ(frame->label, renamed.label);
    EXPECT_FALSE(frame->animating);
    EXPECT_FALSE(feedback.update_window_feedback(std::nullopt, at(900, 700, false), kStart + 10ms));
}

TEST(ControlFeedback, InterpolationClampsAndNeverCollapses) {
    // Past the end the target is drawn; a zero duration reaches it at the first instant after.
    const CanvasRect from{10, 20, 30, 40}, to{50, 5, 7, 9};
    EXPECT_EQ(interpolate_feedback_rect(from, to, 200ms, 100ms), to);
    EXPECT_EQ(interpolate_feedback_rect(from, to, 1ms, 0ms), to);
    EXPECT_EQ(interpolate_feedback_rect(from, to, 0ms, 100ms), from);
    // Edges that meet still leave a one-pixel frame.
    EXPECT_EQ(interpolate_feedback_rect({10, 10, 0, 0}, {10, 10, 0, 0}, 50ms, 100ms),
              (CanvasRect{10, 10, 1, 1}));
}

}  // namespace
}  // namespace brivanta::detection
