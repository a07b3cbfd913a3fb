/*
 * Pins down three decisions around hover probing and automatic QR scanning: when the next probe is
 * due, whether a selection starts, keeps or clears a scan, and whether a hover target may be used.
 * The tests pass plain facts in and compare the returned value, so they need no window, timer or
 * real pointer. In the two table tests each row has a label that is printed when its check fails.
 */
#include <gtest/gtest.h>

#include <functional>

#include "canvas/hover_target.hpp"

namespace brivanta::canvas {
namespace {

TEST(ControlProbeDeadline, EarliestOfTheProbeAndTheHoverTimes) {
    using std::chrono::milliseconds;
    // A fixed time one hour past the clock's zero, so the results don't depend on when the test
    // runs.
    const auto t = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    EXPECT_FALSE(control_probe_next_deadline(std::nullopt, std::nullopt));
    EXPECT_EQ(control_probe_next_deadline(t, std::nullopt), t + milliseconds(1000));
    // First + 100 ms against second + 32 ms: the second only when strictly earlier.
    EXPECT_EQ(control_probe_next_deadline(t, ControlHoverTimes{t, t + milliseconds(50)}), t + milliseconds(82));
    // The second time now gives 90 + 32 = 122 ms, later than 100 ms from the first, so the first
    // one counts.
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
    // A width of 20 is too small and 21 is enough; at the top the area counts, as 3000 × 3000 =
    // 9,000,000 pixels still starts a scan and one more row does not. Outside the limits the
    // answer is clear only while there is state to drop, otherwise keep.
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
    // Facts left out here keep their defaults, and the first row expects those to allow a target.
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
        // A fresh copy for each row, so the one changed fact alone decides the answer.
        auto f = ready;
        c.change(f);
        EXPECT_EQ(hover_target_usable(f), c.usable) << c.what;
    }
}

}  // namespace
}  // namespace brivanta::canvas
