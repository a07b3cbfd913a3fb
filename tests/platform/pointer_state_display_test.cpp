#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/pointer_state.hpp"
#include "platform/process.hpp"
#include "platform/surface_window.hpp"

// The pointer's buttons, its motion history and the injected-press watch on a real X server, with
// input injected through XTest by xdotool as a remote-control tool would.
namespace brivanta::platform {
namespace {

void xdotool(std::vector<std::string> arguments) {
    auto process = Process::spawn({"/usr/bin/xdotool", std::move(arguments), {}});
    ASSERT_TRUE(process) << process.error().message().en;
    const auto code = process->wait(30'000);
    ASSERT_TRUE(code && code->has_value() && **code == 0);
}

TEST(PointerState, ButtonsHeldIncludeTheSideButtons) {
    struct Step {
        std::vector<std::string> xdotool;
        PointerButtons want;
    };
    const Step steps[] = {
        {{"mousedown", "1"}, {.primary = true}},
        {{"mousedown", "9"}, {.primary = true, .forward = true}},
        {{"mouseup", "1"}, {.forward = true}},
        {{"mouseup", "9"}, {}},
        {{"mousedown", "3"}, {.secondary = true}},
        {{"mouseup", "3"}, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.xdotool[0] + " " + step.xdotool[1]);
        xdotool(step.xdotool);
        const auto buttons = query_pointer_buttons();
        ASSERT_TRUE(buttons) << buttons.error().message().en;
        EXPECT_EQ(*buttons, step.want);
    }
}

// The server keeps every position the pointer passed, however few motion events a client took;
// a position goes into the history when the pointer leaves it, so the newest entry is the one
// before the current position.
TEST(PointerState, TheMotionHistoryHoldsEveryPositionLeftNewestFirst) {
    xdotool({"mousemove", "100", "100", "mousemove", "130", "110", "mousemove", "160", "120", "mousemove", "200", "300"});
    const auto history = pointer_motion_history(std::numeric_limits<std::uint32_t>::max(), 64);
    ASSERT_TRUE(history) << history.error().message().en;
    ASSERT_GE(history->size(), 3u) << "the server keeps a motion history";
    const auto at = [&](std::size_t i) { return std::pair{(*history)[i].x, (*history)[i].y}; };
    EXPECT_EQ(at(0), (std::pair{160, 120}));
    EXPECT_EQ(at(1), (std::pair{130, 110}));
    EXPECT_EQ(at(2), (std::pair{100, 100}));
    EXPECT_GE((*history)[0].time_ms, (*history)[2].time_ms);
    const auto limited = pointer_motion_history(std::numeric_limits<std::uint32_t>::max(), 2);
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->size(), 2u);
    const auto before = pointer_motion_history((*history)[2].time_ms, 64);
    ASSERT_TRUE(before);
    ASSERT_FALSE(before->empty());
    EXPECT_LE((*before)[0].time_ms, (*history)[2].time_ms) << "nothing after the time asked for";
}

// A press or release files an entry of its own at the root origin, where the pointer never was;
// a stroke walked through the history would run to the corner of the screen from there.
TEST(PointerState, TheMotionHistoryHoldsNoEntryOfAPressOrRelease) {
    xdotool({"mousemove", "300", "200"});
    xdotool({"mousedown", "1"});
    xdotool({"mousemove", "320", "210"});
    xdotool({"mouseup", "1"});
    xdotool({"mousemove", "340", "230"});
    const auto history = pointer_motion_history(std::numeric_limits<std::uint32_t>::max(), 64);
    ASSERT_TRUE(history) << history.error().message().en;
    std::vector<std::pair<std::int32_t, std::int32_t>> passed;
    for (const auto& sample : *history) passed.emplace_back(sample.x, sample.y);
    ASSERT_GE(passed.size(), 2u);
    EXPECT_EQ(passed[0], (std::pair{320, 210}));
    EXPECT_EQ(passed[1], (std::pair{300, 200}));
    for (const auto& at : passed) EXPECT_NE(at, (std::pair{0, 0}));
}

// A press that xdotool injects through XTest is told apart by its device, matched by its time.
TEST(PointerState, APressInjectedThroughXTestIsKnownForOne) {
    auto watch = InjectedPressWatch::create();
    ASSERT_TRUE(watch) << watch.error().message().en;
    auto window = SurfaceWindow::create({200, 200, 100, 80}, "press target");
    ASSERT_TRUE(window) << window.error().message().en;
    ASSERT_TRUE((*window)->map_raised());
    ASSERT_TRUE((*window)->round_trip());
    xdotool({"mousemove", "250", "240", "click", "1"});
    std::optional<std::uint32_t> pressed_at;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!pressed_at && std::chrono::steady_clock::now() < deadline) {
        auto event = (*window)->next_event(std::chrono::milliseconds(100));
        ASSERT_TRUE(event);
        if (*event && (*event)->kind == SurfaceEvent::Kind::ButtonPress) pressed_at = (*event)->time_ms;
    }
    ASSERT_TRUE(pressed_at) << "the press reached the window";
    EXPECT_EQ((*watch)->press_injected(*pressed_at), true);
    EXPECT_FALSE((*watch)->press_injected(*pressed_at + 1)) << "no press at another time";
}

}  // namespace
}  // namespace brivanta::platform
