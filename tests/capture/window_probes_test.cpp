/*
 * Tests the arithmetic behind the window probes with plain numbers, so no window or second monitor
 * is needed. It covers scaling to pixels, choosing where to sample, finding another screen and
 * judging a client size. Where a sample or a screen cannot be given, the routine returns an error
 * whose message is part of what is checked.
 */
#include "capture/window_probes.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace brivanta::capture {
namespace {

TEST(WindowProbes, PhysicalExtentsRoundAndStayInTheUnsignedRange) {
    // 100.2 × 1.25 = 125.25 gives 125. Negative and NaN input give 0, and 6e9 is held at the
    // unsigned maximum.
    EXPECT_EQ(physical_extent(100.2f, 1.25f), 125u);
    EXPECT_EQ(physical_extent(101.0f, 1.5f), 152u);  // 151.5 rounds away from zero
    EXPECT_EQ(physical_extent(-3, 2), 0u);
    EXPECT_EQ(physical_extent(std::nanf(""), 2), 0u);
    EXPECT_EQ(physical_extent(3e9f, 2), 4294967295u);
}

TEST(WindowProbes, TheSampleIsTheCentreOrTheRequestInsideAWindowOfAtLeastEightPixels) {
    ASSERT_TRUE(window_sample_rect(8, 8, std::nullopt));
    // The 3 × 3 sample starts one pixel before half the size, rounded down: 8 / 2 - 1 = 3, and for
    // a width of 101, 50 - 1 = 49.
    EXPECT_EQ(*window_sample_rect(8, 8, std::nullopt), (image::PixelRect{3, 3, 3, 3}));
    EXPECT_EQ(*window_sample_rect(101, 40, std::nullopt), (image::PixelRect{49, 19, 3, 3}));
    EXPECT_EQ(window_sample_rect(7, 100, std::nullopt).error().message().zh, "界面窗口太小，无法采样");
    // 17 + 3 = 20 just reaches the window's right edge and is allowed; starting at 18 would end at
    // 21.
    EXPECT_EQ(*window_sample_rect(20, 10, image::PixelRect{17, 0, 3, 10}), (image::PixelRect{17, 0, 3, 10}));
    EXPECT_EQ(window_sample_rect(20, 10, image::PixelRect{18, 0, 3, 10}).error().message().zh, "采样区域超出自有界面窗口");
    EXPECT_EQ(*pin_window_sample_rect(8, 9), (image::PixelRect{3, 3, 3, 3}));
    EXPECT_EQ(pin_window_sample_rect(100, 7).error().message().zh, "贴图窗口太小");
}

TEST(WindowProbes, TheSecondScreenIsTheFirstOtherThanTheOneUnderThePoint) {
    const std::vector<core::DesktopRect> two{{0, 0, 1920, 1080}, {-1280, 100, 1280, 1024}};
    // The point returned is the other screen's centre: -1280 + 640 = -640 and 100 + 512 = 612.
    EXPECT_EQ(*second_screen(two, {10, 10}), (SecondScreen{1, {-640, 612}}));
    EXPECT_EQ(*second_screen(two, {-1, 200}), (SecondScreen{0, {960, 540}}));
    // A screen's right edge is exclusive, so x = 1920 lies just outside the first one, which then
    // counts as the other screen.
    EXPECT_EQ(*second_screen(two, {1920, 10}), (SecondScreen{0, {960, 540}}));  // on no screen
    const std::vector<core::DesktopRect> one{{0, 0, 1920, 1080}};
    EXPECT_EQ(second_screen(one, {10, 10}).error().message().zh, "专项需要两个显示器，以真实验证结束锚点与闲置跨屏悬停");
}

TEST(WindowProbes, TheClientSizeMatchesWithinOnePixelAndOnlyWhenActive) {
    ClientSizeFacts facts;
    facts.client_width = 376;   // 300 × 1.25 = 375
    facts.client_height = 249;  // 200 × 1.25 = 250
    facts.logical_width = 300;
    facts.logical_height = 200;
    facts.scale = 1.25f;
    // One off in each direction from 300 × 200, so both the client and the logical comparison are
    // tried at their tolerance.
    facts.expected_logical = core::SizeF{301, 199};
    facts.sequence = facts.expected_sequence = 4;
    facts.active_and_foreground = true;
    EXPECT_TRUE(client_size_matches(facts));
    struct Case {
        const char* name;
        void (*change)(ClientSizeFacts&);
    };
    const Case misses[] = {
        {"client two pixels wide of the scale", [](ClientSizeFacts& f) { f.client_width = 377; }},
        {"logical size off the expected one", [](ClientSizeFacts& f) { f.expected_logical = core::SizeF{300, 202}; }},
        {"another sequence", [](ClientSizeFacts& f) { f.expected_sequence = 5; }},
        {"not active", [](ClientSizeFacts& f) { f.active_and_foreground = false; }},
    };
    for (const auto& c : misses) {
        SCOPED_TRACE(c.name);
        // Each miss starts from the passing facts and changes one of them, so a refusal points to
        // that condition alone.
        auto changed = facts;
        c.change(changed);
        EXPECT_FALSE(client_size_matches(changed));
    }
}

}  // namespace
}  // namespace brivanta::capture
