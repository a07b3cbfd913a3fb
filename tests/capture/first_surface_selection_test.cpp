/*
 * Drives EarlySelectionState with hand-made native input events and checks what it makes of them.
 * Events go in through handle(), which either fails or returns an outcome that may end the run or
 * carry a pointer nudge; selection(), snapshot() and cancelled() show the state in between. Input
 * meant for the capture window collects in a queue that take_replay() hands out, and
 * answer_handover() marks the point after which input is kept for that window. The tests build
 * fresh states from the same two-screen layout, so their coordinates can be read against it.
 */
#include "capture/first_surface_selection.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace brivanta::capture {
namespace {

// Two screens side by side; one window on the left screen, one maximised over both.
EarlySelectionInputs two_screens() {
    EarlySelectionInputs inputs;
    inputs.width = 1600;
    inputs.height = 600;
    inputs.screens = {{0, 0, 800, 600}, {800, 0, 800, 600}};
    // List order decides which window is hit: (200, 100) lies in both, and the tests expect the
    // smaller one, listed first.
    inputs.windows = {{100, 50, 300, 200}, {0, 0, 1600, 600}};
    inputs.pointer = core::Point<std::int32_t>{10, 10};
    return inputs;
}

// Fills both the packed lparam and move_box, because the replay tests read the box of merged
// moves. For a single event the box is one point, with equal minimum and maximum.
NativeInputEvent pointer(std::uint32_t id, std::int32_t x, std::int32_t y, std::uint64_t wparam = 0) {
    NativeInputEvent e;
    e.message = id;
    e.wparam = wparam;
    e.lparam = make_lparam(x, y);
    e.bounds = {0, 0, 1600, 600};
    e.move_box = {x, y, x, y};
    // A move carries 1 while the left-button bit is set in wparam and 0 otherwise; other messages
    // carry 2, whichever button they concern.
    e.buttons = id == message::kMouseMove ? ((wparam & kMkLButton) ? 1 : 0) : 2;
    return e;
}

// Leaves lparam at its default, so the event counts as a first press until repeat_of sets the
// repeat bit.
NativeInputEvent key(std::uint32_t id, std::uint16_t vk, InputModifiers modifiers = {}) {
    NativeInputEvent e;
    e.message = id;
    e.wparam = vk;
    e.modifiers = modifiers;
    return e;
}

// Press, a move to the midpoint, a move to the end, release. A failed ASSERT here leaves only this
// helper, and the calling test runs on, so look at the first failure reported.
void drag(EarlySelectionState& state, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    ASSERT_TRUE(state.handle(pointer(message::kLButtonDown, x0, y0, kMkLButton)));
    ASSERT_TRUE(state.handle(pointer(message::kMouseMove, (x0 + x1) / 2, (y0 + y1) / 2, kMkLButton)));
    ASSERT_TRUE(state.handle(pointer(message::kMouseMove, x1, y1, kMkLButton)));
    ASSERT_TRUE(state.handle(pointer(message::kLButtonUp, x1, y1)));
}

TEST(EarlySelection, CropPropertiesEncodeBothCorners) {
    const auto crop = crop_properties(image::PixelRect{10, 20, 30, 40}, true);
    // The upper 16 bits hold x and the lower ones y + 1: 10 * 65536 + 21 = 655381. The other
    // corner is (10 + 30, 20 + 40), giving 40 * 65536 + 61 = 2621501.
    EXPECT_EQ(crop.crop_lt, 655381u);
    EXPECT_EQ(crop.crop_rb, 2621501u);
    EXPECT_EQ(crop.dragging, 1u);
    // No rectangle encodes as 0. With y + 1 in the low half, a corner at the origin would give 1,
    // so the two stay distinct.
    EXPECT_EQ(crop_properties(std::nullopt, false).crop_lt, 0u);
}

TEST(EarlySelection, ADragMakesTheRectangleInAnyDirection) {
    EarlySelectionState state(two_screens());
    drag(state, 500, 400, 200, 150);  // up and to the left
    ASSERT_TRUE(state.selection());
    // The corners are sorted first: x from 200 to 500 and y from 150 to 400 give a size of 300 by
    // 250.
    EXPECT_EQ(*state.selection(), (image::PixelRect{200, 150, 300, 250}));
    EXPECT_FALSE(state.snapshot().dragging);
    // Dragging from inside moves it, clamped to the canvas.
    drag(state, 300, 200, 2000, 200);
    // The pointer travels 1700 to the right, which would put x at 1900; the limit is 1600 - 300 =
    // 1300. The size is kept.
    EXPECT_EQ(*state.selection(), (image::PixelRect{1300, 150, 300, 250}));
    // The top-left handle resizes; the opposite corner stays.
    drag(state, 1300, 150, 1350, 170);
    // The right edge stays at 1600 and the bottom at 400, so the new size is 1600 - 1350 = 250 by
    // 400 - 170 = 230.
    EXPECT_EQ(*state.selection(), (image::PixelRect{1350, 170, 250, 230}));
}

// A cancel in the middle of a gesture puts back the rectangle it began with (none for a new one)
// and ends nothing else; a resize dragged onto its opposite edge keeps its last size.
TEST(EarlySelection, AGestureCancelledOrCollapsedKeepsAUsableRectangle) {
    struct Case {
        const char* name;
        core::Point<std::int32_t> press;
        std::vector<core::Point<std::int32_t>> moves;
        std::optional<NativeInputEvent> end;  // none: the left button is released at the last move
        std::optional<image::PixelRect> expected;
    };
    const image::PixelRect start{100, 80, 300, 200};
    // The first press lies inside the starting rectangle and the second outside it. The third is
    // on the right edge at half height: the move to x = 250 leaves a width of 150, and the move to
    // x = 100 would leave 0, so 150 stays.
    const Case cases[] = {
        {"a move, then the right button", {200, 150}, {{260, 190}}, pointer(message::kRButtonDown, 260, 190, kMkRButton), start},
        {"a new rectangle, then Esc", {600, 450}, {{700, 520}}, key(message::kKeyDown, 0x1B), std::nullopt},
        {"the right handle onto the left edge", {400, 180}, {{250, 180}, {100, 180}}, std::nullopt,
         image::PixelRect{100, 80, 150, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EarlySelectionState state(two_screens());
        // The drag must produce exactly the start rectangle, since the presses in the table are
        // placed relative to it.
        drag(state, 100, 80, 400, 280);
        ASSERT_EQ(state.selection(), start);
        ASSERT_TRUE(state.handle(pointer(message::kLButtonDown, c.press.x, c.press.y, kMkLButton)));
        for (const auto& m : c.moves) ASSERT_TRUE(state.handle(pointer(message::kMouseMove, m.x, m.y, kMkLButton)));
        const auto last = c.moves.back();
        const auto outcome = state.handle(c.end ? *c.end : pointer(message::kLButtonUp, last.x, last.y));
        ASSERT_TRUE(outcome);
        // Esc and the right button can end the whole run when no gesture is under way; during one
        // they must stop at the gesture.
        EXPECT_FALSE(outcome->done);
        EXPECT_FALSE(state.cancelled());
        EXPECT_EQ(state.selection(), c.expected);
    }
}

TEST(EarlySelection, AClickWithinTheSlopSelectsTheWindowUnderIt) {
    struct Case {
        const char* name;
        std::int32_t dx, dy;
        bool selects;
    };
    // Each axis is measured on its own and without regard to sign: (2, 2) is still a click, while
    // 3 in one direction, also as -3, is a drag.
    const Case cases[] = {{"2 pixels apart", 2, 2, true}, {"3 pixels in x", 3, 0, false}, {"3 pixels in y", 0, -3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EarlySelectionState state(two_screens());
        ASSERT_TRUE(state.handle(pointer(message::kLButtonDown, 200, 100, kMkLButton)));
        ASSERT_TRUE(state.handle(pointer(message::kMouseMove, 200 + c.dx, 100 + c.dy, kMkLButton)));
        ASSERT_TRUE(state.handle(pointer(message::kLButtonUp, 200 + c.dx, 100 + c.dy)));
        if (c.selects) {
            ASSERT_TRUE(state.selection());
            EXPECT_EQ(*state.selection(), (image::PixelRect{100, 50, 300, 200}));
        } else {
            // Claims only that the window was not chosen; what so short a drag leaves behind is
            // not fixed by this test.
            EXPECT_NE(state.selection(), std::optional<image::PixelRect>(image::PixelRect{100, 50, 300, 200}));
        }
    }
}

TEST(EarlySelection, AWindowOverTwoScreensSnapsToTheScreenUnderThePointer) {
    EarlySelectionState state(two_screens());
    // The small window ends at x = 400, so only the maximised one lies under this point. It spans
    // both screens, and the target shrinks to the screen holding x = 1000.
    ASSERT_TRUE(state.handle(pointer(message::kMouseMove, 1000, 500)));
    EXPECT_EQ(state.snapshot().hover_target, (image::PixelRect{800, 0, 800, 600}));
    ASSERT_TRUE(state.handle(pointer(message::kLButtonDown, 1000, 500, kMkLButton)));
    ASSERT_TRUE(state.handle(pointer(message::kLButtonUp, 1000, 500)));
    EXPECT_EQ(state.selection(), (image::PixelRect{800, 0, 800, 600}));
}

TEST(EarlySelection, RightButtonClearsThenCancelsAndEscCancelsAtOnce) {
    EarlySelectionState state(two_screens());
    drag(state, 10, 10, 110, 110);
    // With a selection present the right button only clears it; the second press finds none and
    // cancels the run.
    auto outcome = state.handle(pointer(message::kRButtonDown, 50, 50, kMkRButton));
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->done);
    EXPECT_FALSE(state.selection());
    outcome = state.handle(pointer(message::kRButtonDown, 50, 50, kMkRButton));
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->done);
    EXPECT_TRUE(state.cancelled());

    EarlySelectionState other(two_screens());
    drag(other, 10, 10, 110, 110);
    // Esc skips the clearing step, although a selection exists here too. No button is held, so it
    // is not taken as the end of a gesture.
    outcome = other.handle(key(message::kKeyDown, 0x1B));
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->done);
    EXPECT_TRUE(other.cancelled());
}

TEST(EarlySelection, KeysAreQueuedInOrderUpToThirtyTwo) {
    EarlySelectionState state(two_screens());
    for (int i = 0; i < 32; ++i) {
        // Down and up alternate for each key code, so i = 0 and 1 give 0x70 and i = 30 and 31 give
        // 0x70 + 15. The codes at both ends of the replay therefore prove the order.
        ASSERT_TRUE(state.handle(key(i % 2 == 0 ? message::kKeyDown : message::kKeyUp, static_cast<std::uint16_t>(0x70 + i / 2))));
    }
    // The 33rd key is reported as an error instead of pushing out an older one; the 32 queued
    // before it stay available.
    const auto refused = state.handle(key(message::kKeyDown, 0x5A));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "快速首屏按键队列已满，需要切换到完整界面");
    const auto replay = state.take_replay();
    ASSERT_EQ(replay.size(), 32u);
    EXPECT_EQ(replay.front().wparam, 0x70u);
    EXPECT_EQ(replay.back().wparam, 0x70u + 15);
}

TEST(EarlySelection, WheelBeforeASelectionIsQueuedAndOverOneResizesIt) {
    EarlySelectionState state(two_screens());
    auto wheel = pointer(message::kMouseWheel, 300, 300);
    // The wheel delta sits in the high word of wparam. Going through an unsigned 16-bit value
    // keeps a negative delta from spreading its sign into the upper bits.
    wheel.wparam = static_cast<std::uint64_t>(static_cast<std::uint16_t>(std::int16_t{240})) << 16;
    ASSERT_TRUE(state.handle(wheel));
    // A move while a pointer-dependent wheel waits is queued once, merged with later moves.
    ASSERT_TRUE(state.handle(pointer(message::kMouseMove, 310, 300)));
    ASSERT_TRUE(state.handle(pointer(message::kMouseMove, 320, 300)));
    drag(state, 100, 100, 300, 300);
    const auto selection = *state.selection();
    ASSERT_TRUE(state.handle(wheel));
    // A delta of 240 is two wheel notches of 120, and together they widen the selection by 4
    // pixels.
    EXPECT_EQ(state.selection()->width, selection.width + 4);
    EXPECT_TRUE(state.take_replay().empty());  // the press dropped the pointer-dependent input
}

TEST(EarlySelection, HandOverWaitsForTheReleaseAndChecksThePlacement) {
    EarlySelectionState state(two_screens());
    ASSERT_TRUE(state.handle(pointer(message::kLButtonDown, 10, 10, kMkLButton)));
    // The answer has two layers: an error means the handover is refused, while a value holding
    // nothing means it must be asked for again later.
    auto answer = state.answer_handover(true, false);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);  // a press held: not yet
    ASSERT_TRUE(state.handle(pointer(message::kMouseMove, 60, 70, kMkLButton)));
    ASSERT_TRUE(state.handle(pointer(message::kLButtonUp, 60, 70)));
    // A false first argument stands for a placement that does not match. The refusal uses nothing
    // up, as the next call with true succeeds on the same state.
    const auto refused = state.answer_handover(false, false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "完整截图窗口与快速首屏的物理坐标不一致");
    answer = state.answer_handover(true, false);
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((*answer)->selection, (image::PixelRect{10, 10, 50, 60}));

    // After the answer, input is kept for the capture window, after what was queued before.
    ASSERT_TRUE(state.handle(key(message::kKeyDown, 0x58)));
    ASSERT_TRUE(state.handle(pointer(message::kMouseMove, 1, 1)));
    ASSERT_TRUE(state.handle(pointer(message::kMouseMove, 2, 2)));
    const auto replay = state.take_replay();
    // The two moves merge into one entry behind the key. The drag made before the answer is not
    // replayed; it travels as the selection in the answer.
    ASSERT_EQ(replay.size(), 2u);
    EXPECT_EQ(replay[0].wparam, 0x58u);
    EXPECT_EQ(replay[1].move_box.max_x, 2);
}

// A press queued after the answer whose release the surface never saw ends, for the capture
// window, with the loss of the pointer; a released one does not.
TEST(EarlySelection, AQueuedPressStillHeldAtTheEndIsReplayedAsLost) {
    for (const bool released : {false, true}) {
        SCOPED_TRACE(released ? "released" : "held");
        EarlySelectionState state(two_screens());
        const auto answer = state.answer_handover(true, false);
        // A handover also succeeds with nothing selected.
        ASSERT_TRUE(answer && *answer);
        ASSERT_TRUE(state.handle(pointer(message::kLButtonDown, 40, 40, kMkLButton)));
        ASSERT_TRUE(state.handle(pointer(message::kMouseMove, 90, 80, kMkLButton)));
        if (released) {
            ASSERT_TRUE(state.handle(pointer(message::kLButtonUp, 90, 80)));
        }
        const auto replay = state.take_replay();
        ASSERT_FALSE(replay.empty());
        // The loss event must be the last entry, after the press and move it ends; the converted
        // form below has to agree with the native one.
        EXPECT_EQ(replay.back().message == message::kCaptureChanged, !released);
        const auto converted = convert_native_input(replay.back(), 1.0f);
        ASSERT_TRUE(converted);
        EXPECT_EQ(converted->kind == ReplayInput::Kind::CaptureLost, !released);
    }
}

TEST(EarlySelection, CtrlAChoosesTheScreenThenTheWholeCanvas) {
    EarlySelectionState state(two_screens());
    ASSERT_TRUE(state.handle(pointer(message::kMouseMove, 1000, 100)));
    // With the pointer at x = 1000, the first Ctrl+A takes the right screen. The second one, after
    // the key was let go, widens the target to the canvas.
    ASSERT_TRUE(state.handle(key(message::kKeyDown, 0x41, {.control = true})));
    EXPECT_EQ(state.snapshot().chosen_target, (image::PixelRect{800, 0, 800, 600}));
    ASSERT_TRUE(state.handle(key(message::kKeyUp, 0x41, {.control = true})));
    ASSERT_TRUE(state.handle(key(message::kKeyDown, 0x41, {.control = true})));
    EXPECT_EQ(state.snapshot().chosen_target, (image::PixelRect{0, 0, 1600, 600}));
    // A click on the target selects it.
    ASSERT_TRUE(state.handle(pointer(message::kLButtonDown, 500, 300, kMkLButton)));
    ASSERT_TRUE(state.handle(pointer(message::kLButtonUp, 502, 301)));
    // The release is (2, 1) away, so this is a click. The maximised window under it would give
    // only the left screen; the chosen target takes precedence.
    EXPECT_EQ(state.selection(), (image::PixelRect{0, 0, 1600, 600}));
}

TEST(EarlySelection, ArrowsAndWasdNudgeThePointerInsteadOfBeingReplayed) {
    struct Case {
        const char* name;
        std::uint16_t vk;
        InputModifiers modifiers;
        std::optional<core::Point<std::int32_t>> want;
    };
    const Case cases[] = {
        {"left", 0x25, {}, core::Point<std::int32_t>{-1, 0}},
        {"S", 0x53, {}, core::Point<std::int32_t>{0, 1}},
        {"Shift+up steps like up", 0x26, {.shift = true}, core::Point<std::int32_t>{0, -1}},
        {"Ctrl+D is no nudge", 0x44, {.control = true}, std::nullopt},
        {"X is no nudge", 0x58, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EarlySelectionState state(two_screens());
        // The state does not move the pointer itself; it returns the offset in the outcome for its
        // caller to apply.
        const auto outcome = state.handle(key(message::kKeyDown, c.vk, c.modifiers));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->nudge, c.want);
        ASSERT_TRUE(state.handle(key(message::kKeyUp, c.vk, c.modifiers)));
        // Both halves of a nudge key stay out of the replay, while a key that is no nudge must
        // leave something in it.
        EXPECT_EQ(state.take_replay().empty(), c.want.has_value());
    }
}

// Works on its own copy, so the same first-press event can be reused for later presses.
NativeInputEvent repeat_of(NativeInputEvent event) {
    event.lparam |= kKeyRepeatBit;
    return event;
}

// The surface steps as the capture window does: a held key 1, 1, 2, 2, 3, …; a release, a
// change of direction, another key or a focus loss starts again at one pixel.
TEST(EarlySelection, AHeldNudgeKeyGrowsItsStepAsInTheCaptureWindow) {
    EarlySelectionState state(two_screens());
    const auto right = key(message::kKeyDown, 0x27);
    std::vector<std::int32_t> steps;
    // Returns 0 when there was no nudge, and reads only x, so it suits the left and right keys
    // alone. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
    const auto step_of = [&state](const NativeInputEvent& event) {
        const auto outcome = state.handle(event);
        EXPECT_TRUE(outcome);
        return outcome && outcome->nudge ? outcome->nudge->x : 0;
    };
    steps.push_back(step_of(right));
    for (int i = 0; i < 5; ++i) steps.push_back(step_of(repeat_of(right)));
    // The step is count / 2 + 1 in whole numbers, where count is the number of repeats so far:
    // counts 0 to 5 give 1, 1, 2, 2, 3, 3.
    EXPECT_EQ(steps, (std::vector<std::int32_t>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(state.snapshot().nudge_keys.pressed, 0x04);  // what the capture window takes over
    EXPECT_EQ(state.snapshot().nudge_keys.step.count, 5);

    ASSERT_TRUE(state.handle(pointer(message::kMouseMove, 300, 300)));  // pointer moves keep the step
    // This is the sixth repeat: 6 / 2 + 1 = 4.
    EXPECT_EQ(step_of(repeat_of(right)), 4);
    ASSERT_TRUE(state.handle(key(message::kKeyDown, 0x58)));  // another key starts again
    // The other key resets the count but not the held state, so repeats of the right key still
    // nudge. After a release or focus loss they do not.
    EXPECT_EQ(step_of(repeat_of(right)), 1);
    EXPECT_EQ(step_of(repeat_of(right)), 1);
    const auto left = key(message::kKeyDown, 0x25);
    EXPECT_EQ(step_of(left), -1);
    EXPECT_EQ(step_of(repeat_of(left)), -1);
    ASSERT_TRUE(state.handle(key(message::kKeyUp, 0x25)));
    EXPECT_EQ(step_of(repeat_of(left)), 0) << "a repeat of a released key does not nudge";
    EXPECT_EQ(step_of(left), -1);
    EXPECT_EQ(step_of(repeat_of(left)), -1);
    ASSERT_TRUE(state.handle(key(message::kKillFocus, 0)));
    EXPECT_EQ(step_of(repeat_of(left)), 0) << "after a focus loss a held key must be pressed again";
}

TEST(EarlySelection, RecordsEarlyFinishingActionsForTheCaptureWindow) {
    using Kind = EarlyAction::Kind;
    // Enter on a hovered window confirms it; its key-up is not replayed, the key-down is, marked.
    EarlySelectionState hover(two_screens());
    ASSERT_TRUE(hover.handle(pointer(message::kMouseMove, 200, 100)));
    ASSERT_TRUE(hover.handle(key(message::kKeyDown, 0x0D)));
    EXPECT_EQ(hover.snapshot().early_action.kind, Kind::Confirm);
    // The action stores the hovered window's rectangle itself, as there is no selection to refer
    // to.
    EXPECT_EQ(hover.snapshot().early_action.rect, (image::PixelRect{100, 50, 300, 200}));
    ASSERT_TRUE(hover.handle(key(message::kKeyUp, 0x0D)));
    EXPECT_EQ(hover.snapshot().early_action.kind, Kind::Confirm);
    auto replay = hover.take_replay();
    ASSERT_EQ(replay.size(), 1u);
    EXPECT_TRUE(replay[0].taken_over);

    // R with a selection is variant 3; a later drag changes the area and ends the action.
    EarlySelectionState gesture(two_screens());
    drag(gesture, 10, 10, 110, 110);
    ASSERT_TRUE(gesture.handle(key(message::kKeyDown, 0x52)));
    EXPECT_EQ(gesture.snapshot().early_action.kind, Kind::KeyGesture);
    EXPECT_EQ(gesture.snapshot().early_action.variant, 3);
    // Starts outside the old selection, so it draws a new one instead of moving it.
    drag(gesture, 300, 300, 400, 400);
    EXPECT_EQ(gesture.snapshot().early_action.kind, Kind::None);

    // A middle click acts on the selection, else on the hovered window; a double click inside the
    // selection is its own action and presses nothing.
    EarlySelectionState middle(two_screens());
    ASSERT_TRUE(middle.handle(pointer(message::kMouseMove, 200, 100)));
    ASSERT_TRUE(middle.handle(pointer(message::kMButtonDown, 200, 100, kMkMButton)));
    EXPECT_EQ(middle.snapshot().early_action.kind, Kind::MiddleOnWindow);
    drag(middle, 10, 10, 110, 110);
    // (50, 50) lies inside the selection just dragged. No release follows, so a press left open by
    // this message would show up in the dragging check below.
    ASSERT_TRUE(middle.handle(pointer(message::kLButtonDblClk, 50, 50, kMkLButton)));
    EXPECT_EQ(middle.snapshot().early_action.kind, Kind::SelectionAction);
    EXPECT_EQ(middle.snapshot().early_action.variant, 1);
    EXPECT_FALSE(middle.snapshot().dragging);
    ASSERT_TRUE(middle.handle(key(message::kKeyDown, 0x58)));
    EXPECT_EQ(middle.snapshot().early_action.kind, Kind::None);  // any other key ends it
}

}  // namespace
}  // namespace brivanta::capture
