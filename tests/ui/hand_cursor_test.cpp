#include <gtest/gtest.h>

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
            if (cursor->pixels[k + 3] != 255) continue;
            black = black || cursor->pixels[k] == 0;
            white = white || cursor->pixels[k] == 255;
        }
        EXPECT_TRUE(black && white);
    }
    EXPECT_NE(hand_cursor_svg(HandCursor::Open), hand_cursor_svg(HandCursor::Closed));
}

}  // namespace
}  // namespace brivanta::ui
