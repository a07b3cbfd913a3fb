#include <gtest/gtest.h>

#include <functional>

#include "canvas/hover_target.hpp"

namespace brivanta::canvas {
namespace {

TEST(HoverTarget, PendingScreenAreaFirstThenDetection) {
    HoverInput in{.canvas_width = 3840, .canvas_height = 1080};
    in.pending_area = image::PixelRect{1920, 0, 1920, 1080};
    in.detected = HoverTarget{"窗口", {100, 100, 300, 200}};
    auto d = decide_hover_target(in);
    ASSERT_TRUE(d.target);
    EXPECT_EQ(d.target->label, "屏幕范围");
    EXPECT_EQ(d.target->rect, (image::PixelRect{1920, 0, 1920, 1080}));
    EXPECT_TRUE(d.reset_control_hover);

    in.pending_area.reset();
    d = decide_hover_target(in);
    EXPECT_TRUE(d.ask_detection);
    ASSERT_TRUE(d.target);
    EXPECT_EQ(d.target->label, "窗口");
}

TEST(HoverTarget, NoneWhileBusyOrPartlyOffTheCanvas) {
    const HoverTarget window{"窗口", {100, 100, 300, 200}};
    const auto with = [&](auto change) {
        HoverInput in{.detected = window, .canvas_width = 1920, .canvas_height = 1080};
        change(in);
        return decide_hover_target(in);
    };
    for (const auto& d : {with([](HoverInput& in) { in.has_selection = true; }),
                          with([](HoverInput& in) { in.view_transform = true; }),
                          with([](HoverInput& in) { in.pin_editing = true; }),
                          with([](HoverInput& in) { in.editor_idle = false; }),
                          with([](HoverInput& in) { in.text_edit = true; }),
                          with([](HoverInput& in) { in.area_assist = true; })}) {
        EXPECT_FALSE(d.target);
        EXPECT_TRUE(d.reset_control_hover);
    }
    // A window reaching past the canvas is no target; one wholly inside is.
    EXPECT_FALSE(with([](HoverInput& in) { in.detected->rect = {1800, 100, 300, 200}; }).target);
    EXPECT_TRUE(with([](HoverInput& in) { in.detected->rect = {1620, 880, 300, 200}; }).target);
}

}  // namespace
}  // namespace brivanta::canvas

namespace brivanta::canvas {
namespace {

TEST(ControlProbeDeadline, EarliestOfTheProbeAndTheHoverTimes) {
    using std::chrono::milliseconds;
    const auto t = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    EXPECT_FALSE(control_probe_next_deadline(std::nullopt, std::nullopt));
    EXPECT_EQ(control_probe_next_deadline(t, std::nullopt), t + milliseconds(1000));
    // First + 100 ms against second + 32 ms: the second only when strictly earlier.
    EXPECT_EQ(control_probe_next_deadline(t, ControlHoverTimes{t, t + milliseconds(50)}), t + milliseconds(82));
    EXPECT_EQ(control_probe_next_deadline(t, ControlHoverTimes{t, t + milliseconds(90)}), t + milliseconds(100));
    // A probe long ago is due before the hover times.
    EXPECT_EQ(control_probe_next_deadline(t - milliseconds(2000), ControlHoverTimes{t, t}), t - milliseconds(1000));
    EXPECT_EQ(control_probe_next_deadline(std::nullopt, ControlHoverTimes{t, t}), t + milliseconds(32));
}

TEST(QrAutoScan, StartsForAMidSizedNewSelectionAndClearsOutsideTheLimits) {
    struct Case {
        const char* what;
        image::PixelRect selection;
        std::optional<image::PixelRect> scanned;
        bool state;
        QrScanStep expected;
    };
    const Case cases[] = {
        {"21 × 21, new", {5, 5, 21, 21}, std::nullopt, false, QrScanStep::start},
        {"the scanned area again", {5, 5, 21, 21}, image::PixelRect{5, 5, 21, 21}, true, QrScanStep::keep},
        {"moved by a pixel", {6, 5, 21, 21}, image::PixelRect{5, 5, 21, 21}, true, QrScanStep::start},
        {"20 wide", {0, 0, 20, 400}, image::PixelRect{5, 5, 21, 21}, true, QrScanStep::clear},
        {"3000 × 3000", {0, 0, 3000, 3000}, std::nullopt, false, QrScanStep::start},
        {"3000 × 3001 (9,003,000 pixels)", {0, 0, 3000, 3001}, image::PixelRect{0, 0, 3000, 3000}, true,
         QrScanStep::clear},
        {"too small, no state", {0, 0, 10, 10}, std::nullopt, false, QrScanStep::keep},
    };
    for (const Case& c : cases) EXPECT_EQ(qr_auto_scan_step(c.selection, c.scanned, c.state), c.expected) << c.what;
}

TEST(HoverTarget, UsableOnlyBeforeAnAreaWithProbingOn) {
    const HoverUsableFacts ready{.probing = true, .candidates = 2};
    struct Case {
        const char* what;
        std::function<void(HoverUsableFacts&)> change;
        bool usable;
    };
    const Case cases[] = {
        {"ready", [](auto&) {}, true},
        {"busy", [](auto& f) { f.busy = true; }, false},
        {"text result installed", [](auto& f) { f.text_result = true; }, false},
        {"menu open", [](auto& f) { f.menu_open = true; }, false},
        {"selection exists", [](auto& f) { f.has_selection = true; }, false},
        {"objects selected", [](auto& f) { f.objects_selected = true; }, false},
        {"pending state", [](auto& f) { f.pending_idle = false; }, false},
        {"pin editing", [](auto& f) { f.pin_editing = true; }, false},
        {"image editor view", [](auto& f) { f.view_transform = true; }, false},
        {"probing off", [](auto& f) { f.probing = false; }, false},
        {"no candidates", [](auto& f) { f.candidates = 0; }, false},
    };
    for (const auto& c : cases) {
        auto f = ready;
        c.change(f);
        EXPECT_EQ(hover_target_usable(f), c.usable) << c.what;
    }
}

TEST(HoverTarget, ModifierKeysStopProbingUnlessHeld) {
    struct Case {
        const char* what;
        HoverModifierState before;
        ModifierKeys keys;
        HoverModifierState after;
    };
    const Case cases[] = {
        {"Ctrl stops probing and the hold", {true, false, 1, true, true}, {.control = true},
         {true, true, 4, false, false}},
        {"Shift marks the deadline and drops the job", {true, false, 1, false, true}, {.shift = true},
         {true, true, 1, false, false}},
        {"Shift while held keeps the job", {true, false, 1, true, true}, {.shift = true}, {true, true, 1, true, true}},
        {"keys released, no deadline", {false, false, 1, false, true}, {}, {false, false, 1, false, false}},
        {"Alt without a deadline", {false, false, 0, false, true}, {.alt = true}, {false, false, 4, false, false}},
    };
    for (const auto& c : cases) {
        auto state = c.before;
        on_hover_modifiers(state, c.keys);
        EXPECT_EQ(state.deadline_modifier, c.after.deadline_modifier) << c.what;
        EXPECT_EQ(state.hover_state, c.after.hover_state) << c.what;
        EXPECT_EQ(state.hold, c.after.hold) << c.what;
        EXPECT_EQ(state.probe_job, c.after.probe_job) << c.what;
    }
}

}  // namespace
}  // namespace brivanta::canvas
