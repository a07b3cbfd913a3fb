/*
 * Checks how a press on a pin's window becomes a move or a corner resize, and which rectangle
 * follows from the pointer's position. The press point and window size choose the mode and the
 * edge that is dragged. Later pointer positions are measured against the start stored in the
 * gesture, and the gesture itself remembers whether a move has begun. Expected rectangles are
 * worked out here by plain arithmetic, including the size limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "pin_window/pin_gesture.hpp"

namespace brivanta::pin_window {
namespace {

using Mode = WindowGesture::Mode;

// The press is fixed at (500, 400), so the tests write pointer positions as that plus an offset.
// It lies outside some of the start rectangles, which doesn't matter: the expected results depend
// on the offset alone.
WindowGesture gesture_from(Mode mode, platform::PhysicalRect start, bool top_edge = false, double threshold = 3) {
    WindowGesture g;
    g.mode = mode;
    g.start_x = 500;
    g.start_y = 400;
    g.start_rect = start;
    g.top_edge = top_edge;
    g.threshold = threshold;
    return g;
}

// A move stays put until the pointer leaves the threshold square (3 px at 100 %, 5 at 150 %),
// and from there follows it, also back inside the square.
TEST(PinGesture, AMoveStartsOnlyOutsideTheThresholdSquare) {
    const platform::PhysicalRect start{100, 80, 300, 200};
    struct Case {
        const char* name;
        double threshold;
        double dx, dy;
        bool moves;
    };
    // The threshold is compared with each axis separately and reaching it counts: an offset of 3
    // moves at threshold 3, while (4, 4) stays put at 5 although it is about 5.7 away in a
    // straight line.
    const Case cases[] = {
        {"still inside at 100 %", 3, 2, -2, false},
        {"on the edge at 100 %", 3, 0, 3, true},
        {"inside at 150 %", 5, 4, 4, false},
        {"outside at 150 %", 5, -5, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh gesture for each case, since `moved` stays set once a move has begun and would
        // let the next small offset through.
        WindowGesture g = gesture_from(Mode::move, start, false, c.threshold);
        const auto rect = pin_gesture_rect(g, 500 + c.dx, 400 + c.dy);
        EXPECT_EQ(rect.has_value(), c.moves);
        EXPECT_EQ(g.moved, c.moves);
        if (rect) {
            EXPECT_EQ(*rect, (platform::PhysicalRect{100 + static_cast<int>(c.dx), 80 + static_cast<int>(c.dy), 300, 200}));
        }
    }
    // One gesture serves both calls: the first, 10 pixels out, sets `moved`, so an offset of 1
    // then gives x = 101 instead of no rectangle.
    WindowGesture g = gesture_from(Mode::move, start);
    ASSERT_TRUE(pin_gesture_rect(g, 510, 400));
    EXPECT_EQ(pin_gesture_rect(g, 501, 400), (platform::PhysicalRect{101, 80, 300, 200})) << "once moved, small moves count";
}

// Resizes of a 300 × 200 window (aspect 3:2) checked against the plain computation: the scale is
// the larger of the two axes' changes, the size w0 × s by h0 × s, the opposite corner fixed.
TEST(PinGesture, ACornerResizeKeepsTheAspectAndTheOppositeCorner) {
    const platform::PhysicalRect start{100, 80, 300, 200};
    struct Case {
        const char* name;
        Mode mode;
        bool top;
        double dx, dy;
        double scale;  // expected, independently: the dominant axis
    };
    // The dominant axis is the one whose scale lies further from 1, not the one with the larger
    // scale. For the top-right case the width gives 305 / 300, about 1.02, and the height 160 /
    // 200 = 0.8, so the window shrinks to 240 × 160. On the left and top edges a negative offset
    // grows the window.
    const Case cases[] = {
        {"bottom-right, width dominates", Mode::resize_right, false, 60, 10, 360.0 / 300},
        {"bottom-right, height dominates", Mode::resize_right, false, 10, 60, 260.0 / 200},
        {"top-left, both grow", Mode::resize_left, true, -30, -50, 250.0 / 200},
        {"top-right, shrink by height", Mode::resize_right, true, 5, 40, 160.0 / 200},
        {"bottom-left, shrink by width", Mode::resize_left, false, 90, 0, 210.0 / 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowGesture g = gesture_from(c.mode, start, c.top);
        const auto rect = pin_gesture_rect(g, 500 + c.dx, 400 + c.dy);
        ASSERT_TRUE(rect);
        // Rounded, not truncated, because a scale such as 210 / 300 has no exact binary form and
        // the product may fall just short of 210.
        const int width = static_cast<int>(std::lround(300 * c.scale));
        const int height = static_cast<int>(std::lround(200 * c.scale));
        EXPECT_EQ(rect->width, width);
        EXPECT_EQ(rect->height, height);
        // The edge opposite the dragged one must not shift: the right one stays at 100 + 300 = 400
        // and the bottom one at 80 + 200 = 280.
        const bool left = c.mode == Mode::resize_left;
        EXPECT_EQ(left ? rect->x + rect->width : rect->x, left ? 400 : 100) << "the fixed vertical edge";
        EXPECT_EQ(c.top ? rect->y + rect->height : rect->y, c.top ? 280 : 80) << "the fixed horizontal edge";
    }
}

TEST(PinGesture, ResizeStopsAt24OnTheShortSideAnd16384OnTheLongOne) {
    WindowGesture small = gesture_from(Mode::resize_right, {0, 0, 300, 100});
    // The pointer asks for a width of 10, but the height of 100 may shrink only to 24, a scale of
    // 0.24, which makes the width 72.
    const auto shrunk = pin_gesture_rect(small, 500 - 290, 400);
    ASSERT_TRUE(shrunk);
    EXPECT_EQ(shrunk->height, 24);
    EXPECT_EQ(shrunk->width, 72) << "the aspect stays 3:1";

    WindowGesture large = gesture_from(Mode::resize_right, {0, 0, 8000, 4000});
    // A width of 28000 is asked for; the limit allows a scale of 16384 / 8000 = 2.048, hence the
    // height of 8192.
    const auto grown = pin_gesture_rect(large, 500 + 20000, 400);
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->width, 16384);
    EXPECT_EQ(grown->height, 8192);

    // A window whose long side already needs the largest scale below the smallest one: the
    // largest wins.
    WindowGesture thin = gesture_from(Mode::resize_right, {0, 0, 16384, 10});
    // The short side would need a scale of 2.4 to reach 24, while the long side allows no more
    // than 1, so the height stays at 10.
    const auto kept = pin_gesture_rect(thin, 500 - 100, 400);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->width, 16384);
    EXPECT_EQ(kept->height, 10);
}

TEST(PinGesture, TheStartFollowsTheCornerHit) {
    struct Case {
        const char* name;
        double x, y;
        bool toolbar;
        Mode mode;
        bool top;
    };
    // The corner zone reaches 8 pixels in from both edges, inclusive: 292 = 300 - 8 and 192 = 200
    // - 8 still hit. Both coordinates must lie in it, so (9, 8) starts a move.
    const Case cases[] = {
        {"top-left corner", 8, 8, false, Mode::resize_left, true},
        {"bottom-right corner", 292, 192, false, Mode::resize_right, false},
        {"top-right corner", 295, 3, false, Mode::resize_right, true},
        {"nine pixels in is no corner", 9, 8, false, Mode::move, false},
        {"the middle", 150, 100, false, Mode::move, false},
        {"a corner while the toolbar shows", 8, 8, true, Mode::move, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GestureStart start = pin_gesture_start(c.x, c.y, 300, 200, c.toolbar);
        EXPECT_EQ(start.mode, c.mode);
        EXPECT_EQ(start.top_edge, c.top);
    }
}

}  // namespace
}  // namespace brivanta::pin_window
