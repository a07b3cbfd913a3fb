/*
 * Checks three pure helpers without opening a window. Screen rectangles are united into one
 * desktop box, which is then scaled and centred in a small map area. An action and its result are
 * turned into a bilingual message, and a request number into a page. The tests share no state.
 */
#include <gtest/gtest.h>

#include "main_window/main_page.hpp"
#include "main_window/pin_control_text.hpp"
#include "main_window/pins_screen_map.hpp"

namespace brivanta::main_window {
namespace {

TEST(ScreenMap, UnionAndFitOfTwoUnevenScreens) {
    // A 1920×1080 screen and a 1280×1024 one to its left and 200 px lower.
    const std::vector<platform::PhysicalRect> screens = {{0, 0, 1920, 1080}, {-1280, 200, 1280, 1024}};
    // The union runs from x -1280 to 1920, so 3200 wide. The lower screen ends at 200 + 1024 =
    // 1224, below 1080.
    const auto bounds = union_rect(screens);
    ASSERT_TRUE(bounds);
    EXPECT_EQ(*bounds, (platform::PhysicalRect{-1280, 0, 3200, 1224}));
    const auto t = fit_rect_into(*bounds, 560, 220, 16);
    // sx = 528 / 3200 = 0.165, sy = 188 / 1224 ≈ 0.1536: the height limits.
    EXPECT_FLOAT_EQ(t.scale, 188.0f / 1224.0f);
    // Adding 1280 × scale cancels the desktop's negative left edge, so that edge lands where the
    // centred area begins.
    EXPECT_FLOAT_EQ(t.offset_x, (560 - 3200 * t.scale) / 2 + 1280 * t.scale);
    EXPECT_FLOAT_EQ(t.offset_y, (220 - 1224 * t.scale) / 2);
    // The desktop's left edge lands inside the padding-centred area, its top at 16.
    EXPECT_NEAR(-1280 * t.scale + t.offset_x, (560 - 3200 * t.scale) / 2, 1e-3);
    EXPECT_NEAR(t.offset_y, 16, 1e-3);
    EXPECT_FALSE(union_rect({}));
}

TEST(ScreenMap, UnionSaturates) {
    // The true span is 4294967300, more than 32 bits hold, so the width must clamp rather than
    // wrap.
    const std::vector<platform::PhysicalRect> far = {{INT32_MIN, 0, 10, 10}, {INT32_MAX - 5, 0, 10, 10}};
    EXPECT_EQ(union_rect(far)->width, INT32_MAX);
}

TEST(PinControlText, EveryResultHasItsMessage) {
    using pin::PinControlAction;
    using pin::PinControlResult;
    struct Case {
        PinControlAction action;
        PinControlResult result;
        const char* en;
    };
    for (const Case c : {Case{PinControlAction::lock, PinControlResult::done, "Locked"},
                         Case{PinControlAction::unlock, PinControlResult::done, "Unlocked"},
                         Case{PinControlAction::click_through_on, PinControlResult::done, "Click-through turned on"},
                         Case{PinControlAction::lock, PinControlResult::no_answer, "The pin didn't respond in time"},
                         Case{PinControlAction::lock, PinControlResult::closing, "The pin is closing"}}) {
        EXPECT_EQ(pin_control_result_message(c.action, c.result).en, c.en);
    }
    EXPECT_EQ(pin_control_result_message(PinControlAction::lock, PinControlResult::done).zh, "已锁定");
}

TEST(MainPage, NumbersOfRequests) {
    EXPECT_EQ(main_page_of(0), MainPage::pins);
    EXPECT_EQ(main_page_of(3), MainPage::help);
    // Page numbers end at 3; the next one gives an empty result.
    EXPECT_FALSE(main_page_of(4));
}

}  // namespace
}  // namespace brivanta::main_window
