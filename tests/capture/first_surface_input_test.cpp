/*
 * Checks how native input is packed, queued, merged and turned into replay input, using hand-made
 * events and no window. Events go into a bounded queue that joins pointer moves while keeping the
 * extent of their path. Separate functions decide which input breaks a selection and which keys
 * count as a gesture, and the conversion turns device coordinates into those of the capture
 * window. Two small builders supply the moves and keys that the tests share.
 */
#include "capture/first_surface_input.hpp"

#include <gtest/gtest.h>

namespace brivanta::capture {
namespace {

NativeInputEvent move_at(std::int32_t x, std::int32_t y, std::uint8_t buttons = 0) {
    NativeInputEvent e;
    e.message = message::kMouseMove;
    e.lparam = make_lparam(x, y);
    e.bounds = {0, 0, 1920, 1080};
    // A single move starts with a box of one point; merging widens it.
    e.move_box = {x, y, x, y};
    e.buttons = buttons;
    return e;
}

NativeInputEvent key(std::uint32_t id, std::uint16_t vk, InputModifiers modifiers = {}, bool repeat = false) {
    NativeInputEvent e;
    e.message = id;
    e.wparam = vk;
    e.lparam = repeat ? kKeyRepeatBit : 0;
    e.modifiers = modifiers;
    return e;
}

TEST(FirstSurfaceInput, LparamCarriesSignedWords) {
    const auto lparam = make_lparam(-5, 300);
    // Each coordinate takes 16 bits and must be read back as signed: -5 is stored as 65531, which
    // is where a pointer left of the origin would otherwise end up.
    EXPECT_EQ(lparam_x(lparam), -5);
    EXPECT_EQ(lparam_y(lparam), 300);
}

TEST(FirstSurfaceInput, TwoHundredMovesCollapseIntoOneWithTheWholePath) {
    NativeInputQueue queue;
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(queue.push(move_at(10 + i, 500 - 2 * i)));
    ASSERT_EQ(queue.size(), 1u);
    const auto merged = *queue.pop();
    EXPECT_EQ(merged.move_box.min_x, 10);
    // The last of the 200 moves has i = 199, so x ends at 10 + 199 = 209 and y at 500 - 398 = 102.
    // The box keeps both ends of the path, while the message data keeps only the end point.
    EXPECT_EQ(merged.move_box.max_x, 209);
    EXPECT_EQ(merged.move_box.min_y, 102);
    EXPECT_EQ(merged.move_box.max_y, 500);
    EXPECT_EQ(lparam_x(merged.lparam), 209);  // the newest message's data
}

TEST(FirstSurfaceInput, MovesOfDifferentBoundsStayApart) {
    NativeInputQueue queue;
    auto other = move_at(5, 5);
    // Only the bounds differ in kind here; two moves with the same bounds would have become one
    // event.
    other.bounds = {0, 0, 800, 600};
    ASSERT_TRUE(queue.push(move_at(1, 1)));
    ASSERT_TRUE(queue.push(other));
    EXPECT_EQ(queue.size(), 2u);
}

TEST(FirstSurfaceInput, AFullQueueMakesRoomOnlyByDroppingAPaint) {
    NativeInputQueue queue;
    NativeInputEvent paint;
    paint.message = message::kPaint;
    ASSERT_TRUE(queue.push(paint));
    ASSERT_TRUE(queue.push(paint));  // a second paint is absorbed
    // Starts at 1 because the two paints take up one place. Key events are not merged, so the loop
    // fills the remaining places exactly.
    for (std::size_t i = 1; i < NativeInputQueue::kCapacity; ++i) ASSERT_TRUE(queue.push(key(message::kKeyDown, 0x41)));
    ASSERT_EQ(queue.size(), NativeInputQueue::kCapacity);
    NativeInputEvent click;
    click.message = message::kLButtonDown;
    EXPECT_TRUE(queue.push(click));  // the paint goes
    EXPECT_EQ(queue.size(), NativeInputQueue::kCapacity);
    EXPECT_FALSE(queue.push(click));  // no paint left: refused
    // The paint was first in the queue, so a key at the front shows that it was the event removed.
    EXPECT_EQ(queue.pop()->message, message::kKeyDown);
}

TEST(FirstSurfaceInput, KeepsTheFartherDragPointAndTheFirstOnATie) {
    PressRecord previous{true, 10, 10, 13, 14, 7};  // distance 5
    // 15, 10 is also 5 from the start at 10, 10, and an equal distance does not replace the stored
    // point.
    keep_farther_drag_point(previous, {true, 10, 10, 15, 10, 7});  // distance 5: tie
    EXPECT_EQ(previous.current_x, 13);
    keep_farther_drag_point(previous, {true, 10, 10, 10, 16, 7});  // distance 6
    EXPECT_EQ(previous.current_x, 10);
    EXPECT_EQ(previous.current_y, 16);
    // This point is much farther away, but its last field names press 8 and not 7, so it is
    // ignored.
    keep_farther_drag_point(previous, {true, 10, 10, 90, 90, 8});  // another press
    EXPECT_EQ(previous.current_y, 16);

    auto far = move_at(40, 40, 1);
    far.press = {true, 0, 0, 40, 40, 1};
    auto near = move_at(3, 3, 1);
    near.press = {true, 0, 0, 3, 3, 1};
    // The first argument is the older event and receives the merge. Keeping the farthest point
    // matters for a drag that returns near its start: judged by 3, 3 alone, it would look shorter
    // than the drag limit.
    merge_replay_mouse_move(far, near);
    EXPECT_EQ(far.press.current_x, 40);  // the merged record keeps how far the drag went
    EXPECT_EQ(lparam_x(far.lparam), 3);  // but carries the newest position
    EXPECT_EQ(far.buttons, 1);
}

TEST(FirstSurfaceInput, SelectionBreakingInput) {
    struct Case {
        const char* name;
        NativeInputEvent event;
        bool want;
    };
    NativeInputEvent right, left, close;
    right.message = message::kRButtonDown;
    left.message = message::kLButtonDown;
    close.message = message::kClose;
    const Case cases[] = {
        {"shift", key(message::kKeyDown, 16), false},
        {"control", key(message::kKeyDown, 17), false},
        {"left shift", key(message::kKeyDown, 160), false},
        {"escape", key(message::kKeyDown, 27), true},
        {"A key-up", key(message::kKeyUp, 0x41), true},
        {"right press", right, true},
        {"left press", left, false},
        {"pointer move", move_at(1, 1), false},
        {"close", close, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_selection_breaking_input(c.event), c.want);
    }
}

TEST(FirstSurfaceInput, KeyGestureMarksOnlyFreshShiftCAndPlainR) {
    struct Case {
        const char* name;
        NativeInputEvent event;
        bool want;
    };
    const Case cases[] = {
        {"plain R", key(message::kKeyDown, 0x52), true},
        {"repeated R", key(message::kKeyDown, 0x52, {}, true), false},
        {"Shift+R", key(message::kKeyDown, 0x52, {.shift = true}), false},
        {"Shift+C", key(message::kKeyDown, 0x43, {.shift = true}), true},
        {"Ctrl+C", key(message::kKeyDown, 0x43, {.control = true}), false},
        {"plain C", key(message::kKeyDown, 0x43), false},
        {"R key-up", key(message::kKeyUp, 0x52), false},
    };
    // Takes a copy of each case, because marking writes to the event and the table is const.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        mark_key_gesture(c.event);
        EXPECT_EQ(c.event.taken_over, c.want);
    }
}

TEST(FirstSurfaceInput, ConvertsForTheCaptureWindowScale) {
    auto down = move_at(300, 150);
    // A double click becomes an ordinary press with a click count of 2. Its position is divided by
    // the scale: 300 / 1.5 = 200 and 150 / 1.5 = 100.
    down.message = message::kLButtonDblClk;
    const auto replay = convert_native_input(down, 1.5f);
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->kind, ReplayInput::Kind::PointerDown);
    EXPECT_EQ(replay->button, ReplayInput::Button::Left);
    EXPECT_EQ(replay->click_count, 2u);
    EXPECT_FLOAT_EQ(replay->x, 200.0f);
    EXPECT_FLOAT_EQ(replay->y, 100.0f);

    NativeInputEvent wheel;
    wheel.message = message::kMouseWheel;
    // The wheel distance is a signed value in the high word. It goes through 16 bits unsigned
    // first, so that its sign does not spread into the bits above. One notch is 120, so -240
    // becomes -2.
    wheel.wparam = static_cast<std::uint64_t>(static_cast<std::uint16_t>(-240)) << 16;
    wheel.bounds = {-100, 50, 800, 600};
    wheel.lparam = make_lparam(-60, 150);  // screen coordinates
    const auto notch = convert_native_input(wheel, 1.0f);
    ASSERT_TRUE(notch);
    EXPECT_FLOAT_EQ(notch->wheel_y, -2.0f);
    // Wheel positions are relative to the screen, so the window's origin is taken off: -60 -
    // (-100) = 40 and 150 - 50 = 100.
    EXPECT_FLOAT_EQ(notch->x, 40.0f);
    EXPECT_FLOAT_EQ(notch->y, 100.0f);

    auto typed = key(message::kKeyDown, 0x58, {.shift = true});
    // The text is supplied with the event and passed through as it is; the conversion does not
    // work it out from the key code and Shift.
    typed.keystroke = Keystroke{"x", "X"};
    const auto keyed = convert_native_input(typed, 2.0f);
    ASSERT_TRUE(keyed);
    EXPECT_EQ(keyed->kind, ReplayInput::Kind::KeyDown);
    EXPECT_EQ(keyed->virtual_key, 0x58);
    EXPECT_EQ(keyed->keystroke.text, "X");

    NativeInputEvent paint;
    paint.message = message::kPaint;
    // A paint has no counterpart in replay input, so the result is empty and callers must test it
    // before use.
    EXPECT_FALSE(convert_native_input(paint, 1.0f));
}

}  // namespace
}  // namespace brivanta::capture
