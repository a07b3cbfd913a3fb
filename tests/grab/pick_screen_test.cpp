#include "grab/screen_layout.hpp"

#include <gtest/gtest.h>

namespace brivanta::grab {
namespace {

TEST(PickScreen, KeepsThePreferredScreenAboveFifteenPercent) {
    const image::PixelRect screens[] = {{0, 0, 1000, 1000}, {1000, 0, 1000, 1000}};
    EXPECT_EQ(pick_screen_for_rect({800, 0, 1000, 100}, 0, screens), 0u);  // 20 % on screen 0
    EXPECT_EQ(pick_screen_for_rect({900, 0, 1000, 100}, 0, screens), 1u);  // 10 %: the larger share
    EXPECT_EQ(pick_screen_for_rect({900, 0, 200, 100}, 5, screens), 0u);   // equal shares: first
    EXPECT_EQ(pick_screen_for_rect({5000, 0, 10, 10}, 1, screens), 1u);    // nowhere: preferred
}

}  // namespace
}  // namespace brivanta::grab
