/*
 * Checks how drags take and give back the display's pointer, using a fake holder in place of the
 * window system. The begin calls turn a press into a drag record with a threshold and take the
 * pointer; the tracking calls then feed later positions into that record. One fake is handed
 * through a whole press, so what it holds and how often it was released show whether the pointer
 * changed hands. The cases cover ends by button up, refused starts, conversion from client to
 * screen points, and presses that hit no region.
 */
#include "capture/pointer_drag.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace brivanta::capture {
namespace {

// The display's pointer holder as one window family sees it.
struct FakeCapture final : PointerCapture {
    // Zero means that no window holds the pointer, which is why the tests compare against 0 after
    // a release.
    platform::NativeWindow held = 0;
    bool refuse = false;
    int releases = 0;
    platform::NativeWindow holder() const override { return held; }
    bool take(platform::NativeWindow window) override {
        if (!refuse) held = window;
        return !refuse;
    }
    // Releases unconditionally and counts the call, so a test can tell that a release happened
    // even when nothing was held.
    void release() override {
        held = 0;
        ++releases;
    }
};

TEST(PointerDrag, AButtonUpAfterAnotherWindowTookThePointerLeavesItAlone) {
    FakeCapture capture;
    std::uint8_t state = 2;
    // The drag belongs to window 5 but window 7 holds the pointer: the state still falls back to
    // 0, while the holder stays 7 and no release is made.
    capture.held = 7;  // another window
    end_pointer_drag(state, std::uint8_t{0}, 5, capture);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(capture.held, 7u);
    EXPECT_EQ(capture.releases, 0);
    // The first call reset the state, so it is set again before the case in which window 5 really
    // is the holder.
    state = 2;
    capture.held = 5;
    end_pointer_drag(state, std::uint8_t{0}, 5, capture);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(capture.releases, 1);
    end_pointer_drag(state, std::uint8_t{0}, 0, capture);  // no window of our own: nothing to give back
    EXPECT_EQ(capture.releases, 1);
}

TEST(PointerDrag, ClientPointsAreRoundedScaledAndMovedByTheClientOrigin) {
    // Scaling comes before rounding: 10.2 × 1.5 = 15.3 gives 15 and 115, and -3.5 × 1.5 = -5.25
    // gives -5 and -25. Rounding -3.5 first would not be the same calculation.
    EXPECT_EQ(client_to_screen_point({10.2f, -3.5f}, 1.5f, {100, -20}), (core::Point<std::int32_t>{115, -25}));
    // A NaN coordinate counts as 0, so x is 0 + 1 = 1, while y is 2 × 2 + 1 = 5.
    EXPECT_EQ(client_to_screen_point({std::nanf(""), 2}, 2, {1, 1}), (core::Point<std::int32_t>{1, 5}));
    EXPECT_FALSE(client_to_screen_point({3e9f, 0}, 1, {10, 0}));  // clamped, then moved past the range
}

// A press that may start a drag; the tests each change one thing in it. The rectangle's zero width
// is deliberate input for the one-pixel minimum.
PinDragRequest pin_press() {
    PinDragRequest request;
    request.kind = 2;
    request.window_rect = platform::PhysicalRect{300, 200, 0, 50};
    request.press = {8, 4};
    request.scale = 1.25f;
    request.client_origin = {300, 200};
    request.window = 9;
    return request;
}

TEST(PointerDrag, APinDragStartsWithTheScaledThresholdAndThePointerTaken) {
    FakeCapture capture;
    const auto start = begin_pin_window_drag(pin_press(), capture);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->threshold, 4);  // 3.75 rounded up
    // The press is scaled and then moved by the client origin: 8 × 1.25 + 300 = 310 and 4 × 1.25 +
    // 200 = 205.
    EXPECT_EQ(start->press_screen, (core::Point<std::int32_t>{310, 205}));
    EXPECT_EQ(start->window_origin, (core::Point<std::int32_t>{300, 200}));
    EXPECT_EQ(start->width, 1u);  // at least one pixel
    EXPECT_EQ(start->height, 50u);
    EXPECT_FALSE(start->moved);
    EXPECT_EQ(capture.held, 9u);

    auto kept = pin_press();
    // A kept rectangle takes precedence over the window rectangle, so the origin becomes (-40, 10)
    // instead of (300, 200).
    kept.kept_rect = platform::PhysicalRect{-40, 10, 120, 90};
    EXPECT_EQ(begin_pin_window_drag(kept, capture)->window_origin, (core::Point<std::int32_t>{-40, 10}));
}

TEST(PointerDrag, APinDragIsRefusedByItsStatesItsRectangleOrALostCapture) {
    struct Case {
        const char* name;
        void (*change)(PinDragRequest&);
        bool refuse_capture;
        bool starts;
    };
    // The restricted flag alone does not forbid a drag: it turns away the ordinary kind 2 and lets
    // kPinDragKindRestricted start. The last case has a valid request and fails only because the
    // pointer cannot be taken.
    const Case cases[] = {
        {"blocked", [](PinDragRequest& r) { r.blocked = true; }, false, false},
        {"restricted, ordinary kind", [](PinDragRequest& r) { r.restricted = true; }, false, false},
        {"restricted, its own kind", [](PinDragRequest& r) { r.restricted = true; r.kind = kPinDragKindRestricted; }, false, true},
        {"no rectangle", [](PinDragRequest& r) { r.window_rect.reset(); }, false, false},
        {"capture refused", [](PinDragRequest&) {}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh holder for each case keeps a pointer taken by one case from affecting the next.
        FakeCapture capture;
        capture.refuse = c.refuse_capture;
        auto request = pin_press();
        c.change(request);
        EXPECT_EQ(begin_pin_window_drag(request, capture).has_value(), c.starts);
    }
}

TEST(PointerDrag, PinMotionFollowsOnlyWithTheButtonDownAndAMovingKind) {
    PinDragStart drag;
    drag.kind = 2;
    // Returns the pointer's x unchanged, so a result of 12 shows that the callback ran with the
    // given point and its value was passed on.
    const auto compute = [](const PinDragStart&, core::Point<std::int32_t> p) { return std::optional<int>(p.x); };
    EXPECT_EQ(pin_drag_motion(drag, {12, 0}, true, compute), 12);
    EXPECT_FALSE(pin_drag_motion(drag, {12, 0}, false, compute));
    // The restricted kind can start a drag, as the refusal table shows, but its motion yields
    // nothing even with the button down.
    drag.kind = kPinDragKindRestricted;
    EXPECT_FALSE(pin_drag_motion(drag, {12, 0}, true, compute));
}

TEST(PointerDrag, ASmartRedactionPressHitsTheTopmostRegionAndItsRightEdge) {
    const std::vector<core::RectF> regions{{10, 10, 50, 20}, {40, 15, 30, 30}};
    FakeCapture capture;
    // The point (60, 20) lies on the first region's right edge (10 + 50) and inside the second,
    // which spans 40 to 70 and 15 to 45.
    SmartRedactionPress press{regions, {60, 20}, 2, 100, 80, false, 3};
    auto drag = begin_smart_redaction_press(press, capture);
    EXPECT_EQ(drag.region, 1u);  // the later of the two overlapping regions
    EXPECT_TRUE(drag.dragging);
    EXPECT_EQ(drag.threshold, 8);
    EXPECT_EQ(capture.held, 3u);

    press.point = {70, 45};  // the second region's right and bottom edges
    EXPECT_EQ(begin_smart_redaction_press(press, capture).region, 1u);
    // This point is outside both regions, and a separate holder shows that a miss does not take
    // the pointer.
    press.point = {5, 5};
    FakeCapture untouched;
    const auto miss = begin_smart_redaction_press(press, untouched);
    EXPECT_FALSE(miss.region);
    EXPECT_FALSE(miss.dragging);
    EXPECT_EQ(untouched.held, 0u);
    // With this flag a press that hits nothing still begins a drag.
    press.capture_anyway = true;
    EXPECT_TRUE(begin_smart_redaction_press(press, untouched).dragging);
    // The point is inside the first region, so only the zero image width can explain the missing
    // hit.
    press.point = {20, 20};
    press.image_width = 0;  // no detection image: nothing is hit
    EXPECT_FALSE(begin_smart_redaction_press(press, untouched).region);
}

TEST(PointerDrag, ASmartRedactionDragMovesPastItsThresholdAndEndsOnButtonUp) {
    const std::vector<core::RectF> regions{{0, 0, 100, 100}};
    FakeCapture capture;
    auto drag = begin_smart_redaction_press({regions, {50, 50}, 1, 10, 10, false, 4}, capture);
    EXPECT_EQ(track_smart_redaction_drag(drag, {52, 52}, true, true, 4, capture), SmartRedactionTrack::Tracking);
    EXPECT_FALSE(drag.moved);  // 2.83 < 4
    // The distance from the press is exactly 4, which already counts as moved.
    EXPECT_EQ(track_smart_redaction_drag(drag, {50, 54}, true, true, 4, capture), SmartRedactionTrack::Tracking);
    EXPECT_TRUE(drag.moved);
    EXPECT_EQ(track_smart_redaction_drag(drag, {50, 50}, true, true, 4, capture), SmartRedactionTrack::Tracking);
    EXPECT_TRUE(drag.moved);  // stays set
    EXPECT_EQ(drag.current, (core::PointF{50, 50}));
    // Button up ends the drag and gives the pointer back; the next call then finds no running drag
    // and reports Idle, even with the button down.
    EXPECT_EQ(track_smart_redaction_drag(drag, {50, 50}, false, true, 4, capture), SmartRedactionTrack::Ended);
    EXPECT_EQ(capture.held, 0u);
    EXPECT_EQ(track_smart_redaction_drag(drag, {50, 50}, true, true, 4, capture), SmartRedactionTrack::Idle);

    auto unready = begin_smart_redaction_press({regions, {50, 50}, 1, 10, 10, false, 4}, capture);
    // The button is still down here, so the drag ends because of the false fourth argument alone.
    EXPECT_EQ(track_smart_redaction_drag(unready, {51, 50}, true, false, 4, capture), SmartRedactionTrack::Ended);
}

}  // namespace
}  // namespace brivanta::capture
