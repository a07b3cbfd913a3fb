#include <gtest/gtest.h>

#include <vector>

#include "capture_view/capture_keyboard.hpp"
#include "capture_view/capture_nudge.hpp"
#include "capture_view/capture_pointer.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using P = core::Point<std::int32_t>;

ui::KeyDownEvent key(std::string name, ui::Modifiers modifiers = {}, bool repeat = false) {
    return {std::move(name), "", modifiers, repeat};
}

// A view that may nudge (the session held), with the system pointer at canvas (20, 20), global
// (-40, 30), on the first screen.
struct NudgeFixture : testing::HeldCapture {
    NudgeFixture() {
        host.cursor = {-40, 30};
        view.pointer.move_to({20, 20});
    }
};

// The pointer moves only when the buttons and the window are as the nudge expects: before an area
// no button is down and nothing holds the pointer; during an area drag the press holds it with the
// primary button alone; and the window must still cover the canvas.
TEST(CaptureNudge, ThePointerMovesOnlyWithTheButtonsAsTheNudgeExpects) {
    struct Case {
        const char* name;
        bool dragging;
        platform::PointerButtons buttons;
        bool pointer_held;
        bool covers;
        bool moves;
    };
    const Case cases[] = {
        {"before an area, nothing held", false, {}, false, true, true},
        {"before an area, a button down", false, {.secondary = true}, false, true, false},
        {"before an area, the pointer held", false, {}, true, true, false},
        {"window moved off the canvas", false, {}, false, false, false},
        {"drag with the primary button", true, {.primary = true}, true, true, true},
        {"drag with a second button down", true, {.primary = true, .middle = true}, true, true, false},
        {"drag with a side button down", true, {.primary = true, .forward = true}, true, true, false},
        {"drag whose pointer was let go", true, {.primary = true}, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NudgeFixture f;
        if (c.dragging) {
            capture_view_pointer_down(f.view, {{20, 20}, ui::MouseButton::left, 1, {}}, f.host);
            capture_view_pointer_move(f.view, {30, 25}, false);
        }
        f.host.buttons = c.buttons;
        f.host.pointer_held = c.pointer_held;
        f.host.covers = c.covers;
        EXPECT_TRUE(capture_view_key_down(f.view, key("right"), f.host).consumed);
        EXPECT_EQ(f.host.moves.size(), c.moves ? 1u : 0u);
    }
}

// Keys held while nudging before any area keep a record; a press on the highlighted target finishes
// them: their auto-repeats go on nudging the press (and the drag it becomes) with the grown step.
// Without the record, a repeat of a key pressed before the press does not nudge.
TEST(CaptureNudge, AKeyHeldBeforeAPressOnTheTargetGoesOnNudgingIt) {
    for (const bool held_before : {true, false}) {
        SCOPED_TRACE(held_before ? "held" : "released before the press");
        NudgeFixture f;
        f.view.selection.set_hover_target(PixelRect{10, 10, 30, 20});
        for (const bool repeat : {false, true, true}) capture_view_key_down(f.view, key("d", {}, repeat), f.host);
        ASSERT_EQ(f.host.moves.size(), 3u);
        EXPECT_TRUE(f.view.nudge.pending);
        EXPECT_EQ(f.view.nudge.carried, capture::nudge_key_bit("d"));
        if (!held_before) capture_view_key_up(f.view, {"d", {}});
        EXPECT_EQ(f.view.nudge.pending.has_value(), held_before);

        f.host.buttons.primary = true;
        f.host.pointer_held = true;
        capture_view_pointer_down(f.view, {{22, 20}, ui::MouseButton::left, 1, {}}, f.host);
        ASSERT_TRUE(f.view.pointer_press.target_hold());
        f.host.moves.clear();
        capture_view_key_down(f.view, key("d", {}, true), f.host);
        capture_view_key_down(f.view, key("d", {}, true), f.host);
        if (held_before) {
            // The step went on growing from the three steps before the press: 2 and 3 pixels.
            EXPECT_EQ(f.host.moves, (std::vector<P>{{-40 + 4 + 2, 30}, {-40 + 4 + 2 + 3, 30}}));
        } else {
            EXPECT_TRUE(f.host.moves.empty());
        }
    }
}

TEST(CaptureNudge, APressWithModifiersOrReplayedDropsTheHeldKeys) {
    struct Case {
        const char* name;
        ui::Modifiers modifiers;
        int click_count;
        bool replayed;
    };
    const Case cases[] = {
        {"Ctrl held", {.control = true}, 1, false},
        {"a double click", {}, 2, false},
        {"a replayed press", {}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NudgeFixture f;
        f.view.selection.set_hover_target(PixelRect{10, 10, 30, 20});
        capture_view_key_down(f.view, key("d"), f.host);
        ASSERT_TRUE(f.view.nudge.pending);
        if (c.replayed) f.view.replay.hold_first_surface_press(FirstSurfacePress{{22, 20}, 1});
        EXPECT_FALSE(take_press_nudge(f.view, ui::MouseButton::left, c.click_count, c.modifiers, true));
        EXPECT_FALSE(f.view.nudge.pending);
        EXPECT_EQ(f.view.nudge.carried, 0);
    }
}

// A key held across the hand-over from the first surface keeps the surface's step.
TEST(CaptureNudge, AKeyHeldAcrossTheHandOverKeepsItsStep) {
    NudgeFixture f;
    capture_view_pointer_down(f.view, {{20, 20}, ui::MouseButton::left, 1, {}}, f.host);
    capture_view_pointer_move(f.view, {30, 25}, false);
    f.host.buttons.primary = true;
    f.host.pointer_held = true;
    // Six events stepped 1, 1, 2, 2, 3, 3 there: the next repeat steps 4.
    const capture::NudgeStepState surface{capture::NudgeDirection::Right, 5};
    const auto right = capture::nudge_key_bit("right"), left = capture::nudge_key_bit("left");
    restore_held_nudge_keys(f.view, surface, static_cast<std::uint8_t>(right | left), right);  // left was let go
    capture_view_key_down(f.view, key("right", {}, true), f.host);
    capture_view_key_down(f.view, key("left", {}, true), f.host);
    EXPECT_EQ(f.host.moves, (std::vector<P>{{-36, 30}}));
}

TEST(CaptureNudge, AReleaseClearsTheKeyAndOnlyAPlainNudgeKeyKeepsTheStep) {
    NudgeFixture f;
    auto& nudge = f.view.nudge;
    nudge.pressed = 0x05;
    nudge.repeat = 0x05;
    nudge.carried = 0x04;
    capture_view_key_down(f.view, key("right"), f.host);
    capture_view_key_up(f.view, {"right", {}});
    EXPECT_EQ(nudge.pressed, 0x01);
    EXPECT_EQ(nudge.repeat, 0x01);
    EXPECT_EQ(nudge.carried, 0);
    EXPECT_FALSE(nudge.pending);
    EXPECT_EQ(nudge.step.direction, capture::NudgeDirection::Right);  // a plain nudge key keeps the step going
    capture_view_key_up(f.view, {"left", {.control = true}});
    EXPECT_EQ(nudge.pressed, 0);
    EXPECT_EQ(nudge.step, capture::NudgeStepState{});
}

}  // namespace
}  // namespace brivanta::capture_view
