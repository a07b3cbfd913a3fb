/*
 * Checks the arithmetic that moves the pointer by keyboard. A key event and a running state give a
 * step, the step and the screen give a target, and the positions before and after the move are
 * then classified against that target. The step state carries over from one key event to the next,
 * so the order of events decides the step size. The remaining functions are checked with plain
 * values and share no state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "capture/pointer_nudge.hpp"

namespace brivanta::capture {
namespace {

using P = core::Point<std::int32_t>;

TEST(PointerNudge, AHeldKeyStepsOneOneTwoTwoUpToTwenty) {
    NudgeStepState state;
    std::vector<std::int32_t> steps;
    for (int i = 0; i < 45; ++i) {
        // Only the first event is a fresh press; the others are repeats, which make the step grow.
        const auto step = nudge_step(state, {.key = "right", .repeat = i > 0}, true, false);
        ASSERT_TRUE(step);
        EXPECT_EQ(step->y, 0);
        steps.push_back(step->x);
    }
    // The step for event i is i / 2 + 1 in whole numbers, capped at 20: event 37 gives 19, event
    // 38 gives 20, and event 44 would give 23 without the cap.
    const std::vector<std::int32_t> first = {1, 1, 2, 2, 3, 3, 4, 4, 5};
    EXPECT_EQ(std::vector<std::int32_t>(steps.begin(), steps.begin() + 9), first);
    EXPECT_EQ(steps[37], 19);
    EXPECT_EQ(steps[38], 20);
    EXPECT_EQ(steps[44], 20);
}

TEST(PointerNudge, ModifiersDirectionsAndOtherKeysStartAgain) {
    struct Case {
        const char* name;
        NudgeKey key;
        std::optional<P> want;
    };
    // Each case follows two "right" events, so a step of 2 means the count went on and a step of 1
    // means it began again. The "a" and "w" cases are marked as repeats and still start at 1.
    const Case cases[] = {
        {"shift steps like the plain key", {.key = "right", .shift = true, .repeat = true}, P{2, 0}},
        {"ctrl does not nudge", {.key = "right", .ctrl = true, .repeat = true}, std::nullopt},
        {"a new direction starts at one", {.key = "a", .repeat = true}, P{-1, 0}},
        {"w goes up", {.key = "w", .repeat = true}, P{0, -1}},
        {"s goes down", {.key = "s"}, P{0, 1}},
        {"another key", {.key = "q", .repeat = true}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NudgeStepState state;
        nudge_step(state, {.key = "right"}, true, false);
        nudge_step(state, {.key = "right", .repeat = true}, true, false);  // count 1: next repeat steps 2
        EXPECT_EQ(nudge_step(state, c.key, true, false), c.want);
    }
    NudgeStepState state;
    // Either of the two trailing flags can refuse a step, and a refused step leaves the state as
    // it was, here still the default.
    EXPECT_FALSE(nudge_step(state, {.key = "left"}, false, false));
    EXPECT_FALSE(nudge_step(state, {.key = "left"}, true, true));
    EXPECT_EQ(state, NudgeStepState{});
}

TEST(PointerNudge, KeyTableAndVirtualKeys) {
    EXPECT_EQ(nudge_key_bit("left"), 0x01);
    EXPECT_EQ(nudge_key_bit("s"), 0x80);
    // Zero stands for a key that is not in the table, so it must not be used as the bit of a real
    // key.
    EXPECT_EQ(nudge_key_bit("x"), 0);
    EXPECT_TRUE(is_nudge_key("d"));
    EXPECT_FALSE(is_nudge_key("enter"));
    const auto w = nudge_virtual_key(0x57);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->first, "w");
    EXPECT_EQ(w->second, 0x20);
    EXPECT_FALSE(nudge_virtual_key(0x58));
}

TEST(PointerNudge, TargetStaysOnItsScreen) {
    // The screen covers x from -1920 to -1 and y from 100 to 1179; its far edges, 0 and 1180, are
    // already outside.
    const core::DesktopRect screen{-1920, 100, 1920, 1080};
    struct Case {
        P pointer;
        std::int32_t dx, dy;
        std::optional<P> want;
    };
    // A target past an edge is pulled back to the last pixel, as 1179 + 4 is to 1179. A pointer
    // that starts outside, or a sum that overflows, gives no target at all.
    const Case cases[] = {
        {{-1, 500}, 1, 0, P{-1, 500}},          // the last column: stays
        {{-1920, 100}, -5, -3, P{-1920, 100}},  // the first pixel: stays
        {{-100, 600}, 20, -7, P{-80, 593}},
        {{-100, 1179}, 0, 4, P{-100, 1179}},
        {{0, 500}, 1, 0, std::nullopt},  // outside the screen
        {{-1000, 500}, std::numeric_limits<std::int32_t>::min(), 0, std::nullopt},  // overflow
    };
    for (const auto& c : cases) EXPECT_EQ(nudge_target(screen, c.pointer, c.dx, c.dy), c.want);
    EXPECT_FALSE(nudge_target({0, 0, 0, 10}, {0, 0}, 1, 0));
}

TEST(PointerNudge, MoveClassification) {
    const core::DesktopRect r{0, 0, 100, 100};
    // Result 0 needs a pointer that left its start and reached the target, with both flags set.
    // Result 1 is the pointer already at its target, as at an edge, and the other combinations
    // here give 2.
    EXPECT_EQ(classify_nudge_move(r, {5, 5}, {6, 5}, P{6, 5}, true, true), 0);
    EXPECT_EQ(classify_nudge_move(r, {5, 5}, {6, 5}, P{6, 5}, false, true), 2);
    EXPECT_EQ(classify_nudge_move(r, {99, 5}, {99, 5}, P{99, 5}, false, true), 1);
    EXPECT_EQ(classify_nudge_move(r, {5, 5}, {5, 5}, P{6, 5}, false, true), 2);
    EXPECT_EQ(classify_nudge_move(r, {5, 5}, {6, 5}, std::nullopt, true, true), 2);
    EXPECT_EQ(classify_nudge_move(r, {5, 5}, {6, 5}, P{6, 5}, true, false), 2);
    // The pointer reached its target, but x = 100 is one past the last column of a rectangle 100
    // wide.
    EXPECT_EQ(classify_nudge_move(r, {5, 5}, {100, 5}, P{100, 5}, true, true), 2);
    EXPECT_TRUE(points_inside_rect(r, {1, 1}, {2, 2}));
    // Both points are inside, yet two equal points are refused.
    EXPECT_FALSE(points_inside_rect(r, {1, 1}, {1, 1}));
}

}  // namespace
}  // namespace brivanta::capture
