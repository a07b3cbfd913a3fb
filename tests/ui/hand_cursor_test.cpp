/*
 * Checks the drawn hand cursors: each shape must yield a square four-byte-per-pixel image with
 * black and white in it, and the two shapes must differ in their SVG. The pixel tests first start
 * offscreen Qt, then ask for the image. Its alpha bytes also show how far the hand reaches.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/hand_cursor.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::ui {
namespace {

TEST(HandCursor, DrawsBothHandsInBlackAndWhite) {
    testing::start_offscreen_qt();
    for (const HandCursor hand : {HandCursor::Open, HandCursor::Closed}) {
        const auto& cursor = hand_cursor_image(hand);
        ASSERT_TRUE(cursor);
        ASSERT_EQ(cursor->pixels.size(), static_cast<std::size_t>(kHandCursorSize * kHandCursorSize * 4));
        bool black = false, white = false;
        for (std::size_t k = 0; k < cursor->pixels.size(); k += 4) {
            // Only fully opaque pixels count, so a blended edge can't pass for black or white.
            if (cursor->pixels[k + 3] != 255) continue;
            black = black || cursor->pixels[k] == 0;
            white = white || cursor->pixels[k] == 255;
        }
        EXPECT_TRUE(black && white);
    }
    EXPECT_NE(hand_cursor_svg(HandCursor::Open), hand_cursor_svg(HandCursor::Closed));
}

// The hand fills the middle 80 % of its 32-pixel cell (a margin of 3.2 pixels round it) and points
// between thumb and fingers: 12.6 and 14 of its 24 units, scaled by 32 × 0.8 / 24, plus the margin.
TEST(HandCursor, FillsTheMiddleOfItsCellAndPointsBetweenThumbAndFingers) {
    testing::start_offscreen_qt();
    for (const HandCursor hand : {HandCursor::Open, HandCursor::Closed}) {
        const auto& cursor = hand_cursor_image(hand);
        ASSERT_TRUE(cursor);
        int left = kHandCursorSize, right = -1;
        for (int y = 0; y < kHandCursorSize; ++y)
            for (int x = 0; x < kHandCursorSize; ++x)
                if (cursor->pixels[static_cast<std::size_t>(y * kHandCursorSize + x) * 4 + 3] != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // The 3.2 pixel margin ends inside column 3, so that column may be partly covered; 28 is
        // its mirror on the right.
        EXPECT_GE(left, 3);
        EXPECT_LE(right, kHandCursorSize - 4);
    }
    // 3.2 + 13.44 gives 16.64 and 3.2 + 14.93 gives 18.13, rounded to 17 and 18.
    EXPECT_EQ(hand_cursor_hot_spot(), (Point{17, 18}));
}

}  // namespace
}  // namespace brivanta::ui
