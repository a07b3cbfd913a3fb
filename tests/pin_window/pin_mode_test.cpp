#include <gtest/gtest.h>

#include "pin_window/state/pin_mode.hpp"
#include "pin_window/state/pin_placement.hpp"

namespace brivanta::pin_window {
namespace {

WindowGesture gesture_of(WindowGesture::Mode mode) {
    WindowGesture gesture;
    gesture.mode = mode;
    return gesture;
}

// Colour picking interrupted by a window gesture rides in it, with what it had set, and is back in
// charge when the gesture ends; ending picking under the gesture leaves the gesture alone.
TEST(PinMode, PickingGoesOnUnderAWindowGesture) {
    PinMode mode;
    PinColourPick pick;
    pick.hex = true;
    ASSERT_TRUE(mode.start_picking(pick));
    ASSERT_TRUE(mode.start_gesture(gesture_of(WindowGesture::Mode::move)));
    ASSERT_TRUE(mode.is<PinWindowGesturing>());
    ASSERT_NE(mode.picking(), nullptr);
    EXPECT_TRUE(mode.picking()->hex);
    mode.picking()->relative = true;
    ASSERT_TRUE(mode.end_gesture());
    ASSERT_TRUE(mode.is<PinPicking>());
    EXPECT_TRUE(mode.picking()->hex);
    EXPECT_TRUE(mode.picking()->relative) << "what changed under the gesture stays";

    ASSERT_TRUE(mode.start_gesture(gesture_of(WindowGesture::Mode::drag_out)));
    EXPECT_TRUE(mode.end_picking());
    EXPECT_EQ(mode.picking(), nullptr);
    ASSERT_NE(mode.gesture(), nullptr);
    EXPECT_EQ(mode.gesture()->mode, WindowGesture::Mode::drag_out);
    EXPECT_TRUE(mode.end_gesture());
    EXPECT_TRUE(mode.is<PinIdle>());
    EXPECT_FALSE(mode.end_gesture());
}

// Which state each start takes over from: every start refuses a state it would silently end, a
// close takes over from anything and a fit from anything but a close.
TEST(PinMode, EachStartTakesOverOnlyFromTheStatesItMay) {
    const auto in = [](auto enter) {
        PinMode mode;
        enter(mode);
        return mode;
    };
    const auto idle = [](PinMode&) {};
    const auto gesturing = [](PinMode& m) { m.start_gesture(gesture_of(WindowGesture::Mode::move)); };
    const auto drawing = [](PinMode& m) { m.start_drawing(); };
    const auto picking = [](PinMode& m) { m.start_picking({}); };
    const auto editing = [](PinMode& m) { m.start_title_edit(nullptr); };
    const auto fitting = [](PinMode& m) { m.start_fitting(); };
    const auto closing = [](PinMode& m) { m.start_closing(); };
    struct Case {
        const char* name;
        PinMode mode;
        bool gesture, drawing, picking, title, fitting;
    };
    const Case cases[] = {
        {"idle", in(idle), true, true, true, true, true},
        {"gesturing", in(gesturing), true, false, false, false, true},
        {"drawing", in(drawing), false, true, false, false, true},
        {"picking", in(picking), true, false, false, false, true},
        {"title editing", in(editing), false, false, false, false, true},
        {"fitting", in(fitting), false, false, false, false, true},
        {"closing", in(closing), false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mode = c.mode;
        EXPECT_EQ(mode.start_gesture(gesture_of(WindowGesture::Mode::move)), c.gesture);
        mode = c.mode;
        EXPECT_EQ(mode.start_drawing(), c.drawing);
        mode = c.mode;
        EXPECT_EQ(mode.start_picking({}), c.picking);
        mode = c.mode;
        EXPECT_EQ(mode.start_title_edit(nullptr), c.title);
        mode = c.mode;
        EXPECT_EQ(mode.start_fitting(), c.fitting);
        mode = c.mode;
        mode.start_closing();
        EXPECT_TRUE(mode.is<PinClosing>());
        EXPECT_TRUE(mode.end_closing());
        EXPECT_TRUE(mode.is<PinIdle>()) << "a refused close leaves the pin idle";
    }
}

// The placement's scale: the first look only records it, a later change reports once.
TEST(PinWindowPlacement, OnlyAChangedScaleAfterTheFirstLookCountsAndTheNewestRectangleWins) {
    PinPlacement placement;
    EXPECT_FALSE(placement.scale_changed(1.0f));
    EXPECT_FALSE(placement.scale_changed(1.0f));
    EXPECT_TRUE(placement.scale_changed(1.5f));
    EXPECT_FALSE(placement.scale_changed(1.5f));
    const std::uint64_t first = placement.accept({0, 0, 10, 10});
    const std::uint64_t second = placement.accept({5, 5, 20, 20});
    EXPECT_FALSE(placement.is_newest(first));
    EXPECT_TRUE(placement.is_newest(second));
    ASSERT_TRUE(placement.pending());
    EXPECT_EQ(placement.pending()->x, 5);
    placement.placed();
    EXPECT_FALSE(placement.pending());
}

}  // namespace
}  // namespace brivanta::pin_window
