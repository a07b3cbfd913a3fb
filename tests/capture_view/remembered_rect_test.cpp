#include <gtest/gtest.h>

#include "capture_view/capture_keyboard.hpp"
#include "capture_view/presented_rect.hpp"
#include "capture_view/remembered_rect.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {


constexpr PixelRect kA{1, 2, 30, 20};
constexpr PixelRect kB{40, 5, 20, 10};

TEST(RememberedRect, TheFrameOnScreenDecidesWhichRectangleCounts) {
    const auto key = *frame_size_key(100, 40);
    EXPECT_EQ(key, (std::uint64_t{100} << 16) | 40);
    EXPECT_FALSE(frame_size_key(65536, 40));

    RememberedRects slots;
    // Frame 1 shows A. Before it is presented nothing was on screen.
    record_presented_rects(slots, 100, 40, {0, key}, kA, kA);
    EXPECT_FALSE(remembered_rect_for_frame(slots.shown, 100, 40, {0, key}));
    EXPECT_EQ(remembered_rect_for_frame(slots.shown, 100, 40, {1, key}), kA);
    // Frame 2 shows B, painted while frame 1 is on screen: until it is presented, A counts.
    record_presented_rects(slots, 100, 40, {1, key}, kB, std::nullopt);
    EXPECT_EQ(remembered_rect_for_frame(slots.shown, 100, 40, {1, key}), kA);
    EXPECT_EQ(remembered_rect_for_frame(slots.shown, 100, 40, {2, key}), kB);
    EXPECT_EQ(remembered_rect_for_frame(slots.selection, 100, 40, {1, key}), kA);
    EXPECT_FALSE(remembered_rect_for_frame(slots.selection, 100, 40, {2, key}));
    // Frame 3 is painted though frame 2 never made it to the screen: A is still what shows.
    record_presented_rects(slots, 100, 40, {1, key}, std::nullopt, std::nullopt);
    EXPECT_EQ(remembered_rect_for_frame(slots.shown, 100, 40, {1, key}), kA);
    EXPECT_FALSE(remembered_rect_for_frame(slots.shown, 100, 40, {2, key}));

    // A frame of another size, or a rectangle that does not fit the frame, gives none.
    RememberedRects sized;
    record_presented_rects(sized, 100, 40, {0, key}, kA, kA);
    EXPECT_FALSE(remembered_rect_for_frame(sized.shown, 100, 40, {1, *frame_size_key(100, 41)}));
    EXPECT_FALSE(remembered_rect_for_frame(sized.shown, 20, 40, {1, *frame_size_key(20, 40)}));
}

// Enter before an area finishes the highlighted window as the frame on screen showed it; when the
// highlight changed since (the new one not yet presented) it does not finish what was never seen.
TEST(RememberedRect, EnterBeforeAnAreaFinishesTheTargetOnScreen) {
    struct Case {
        const char* name;
        bool presented_after_change;
        bool replayed_enter;
        bool finishes;
    };
    const Case cases[] = {
        {"the target is on screen", true, false, true},
        {"the target changed after the last frame", false, false, false},
        {"a replayed Enter copies instead", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::HeldCapture held;
        auto& view = held.view;
        auto& host = held.host;
        const auto key = *frame_size_key(canvas_width(view), canvas_height(view));
        view.selection.set_hover_target(kB);
        view.selection.set_hover_frame(HoverFrame{kB, ""});
        record_presented_rect(view, {0, key});
        host.presented = PresentedFrame{1, key};
        view.selection.set_hover_target(kA);
        view.selection.set_hover_frame(HoverFrame{kA, ""});
        record_presented_rect(view, {1, key});
        if (c.presented_after_change) host.presented = PresentedFrame{2, key};
        view.replay.mark_enter(c.replayed_enter);
        capture_view_key_down(view, {"enter", "", {}, false}, host);
        EXPECT_EQ(host.copied.has_value(), c.finishes);
        if (c.finishes) {
            EXPECT_EQ(host.copied_at, (core::DesktopRect{-60 + 1, 10 + 2, 30, 20}));
        }
    }
}

}  // namespace
}  // namespace brivanta::capture_view
