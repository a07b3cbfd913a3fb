// The title strip window on a real X server: placed centred below (or above) the pin, marked
// with its side and gap, moved and hidden with the pin, faded with the pin's opacity and never a
// window that takes input.
#include <gtest/gtest.h>

#include "pin_window/pin_title_strip.hpp"
#include "platform/capture_exclusion.hpp"
#include "platform/layered_window.hpp"
#include "platform/surface_window.hpp"
#include "platform/window_attributes.hpp"
#include "platform/window_system.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::pin_window {
namespace {

using platform::PhysicalRect;

PinTitleStyle style_with(std::uint8_t side, std::uint8_t alpha) {
    return {"会议纪要 Notes", 1000, 0xFAFCFE, 0x374351, 0xDCE3E9, side, alpha};
}

TEST(PinTitleStripWindow, FollowsThePinAndFades) {
    testing::start_offscreen_qt();
    auto pin = platform::SurfaceWindow::create({300, 200, 240, 120}, "titled pin");
    ASSERT_TRUE(pin);
    ASSERT_TRUE((*pin)->map_raised());
    ASSERT_TRUE((*pin)->round_trip());
    const platform::NativeWindow pin_id = (*pin)->id();
    auto& system = platform::window_system();

    PinTitleStrip strip;
    update_pin_title_strip(strip, pin_id, style_with(0, 255));
    ASSERT_TRUE(strip.created);
    ASSERT_TRUE(strip.applied);
    auto facts = platform::read_layered_window(strip.strip);
    ASSERT_TRUE(facts && facts->exists);
    EXPECT_TRUE(facts->mapped);
    EXPECT_EQ(facts->depth, 32);
    EXPECT_EQ(facts->class_name, kPinTitleClass);
    EXPECT_EQ(facts->owner, pin_id);
    EXPECT_TRUE(platform::window_is_click_through(strip.strip).value_or(false));
    EXPECT_EQ(system.get_window_property(strip.strip, kPinTitleLiveProperty).value_or(0), 1u);
    EXPECT_EQ(system.get_window_property(strip.strip, kPinTitleSideProperty).value_or(9), 0u);
    EXPECT_EQ(system.get_window_property(strip.strip, kPinTitleGapProperty).value_or(0), 4u);
    EXPECT_EQ(system.get_window_property(strip.strip, platform::kCaptureExcludedProperty).value_or(0), 1u);
    const PhysicalRect below = facts->rect;
    EXPECT_EQ(below.y, 200 + 120 + 4);
    EXPECT_EQ(below.x, 300 + (240 - below.width) / 2);
    EXPECT_GT(below.width, 40);
    EXPECT_LE(below.width, 360);

    // The middle of the top row is the border colour; a corner pixel is clear.
    auto pixels = platform::read_window_pixels(strip.strip, {0, 0, below.width, below.height});
    ASSERT_TRUE(pixels);
    const std::uint8_t* top = &(*pixels)[static_cast<std::size_t>(below.width / 2) * 4];
    EXPECT_EQ(top[0], 0xE9);
    EXPECT_EQ(top[1], 0xE3);
    EXPECT_EQ(top[2], 0xDC);
    EXPECT_EQ((*pixels)[0] | (*pixels)[1] | (*pixels)[2], 0);

    // The pin moves: the strip follows without a new drawing.
    ASSERT_TRUE((*pin)->place({100, 150, 240, 120}));
    ASSERT_TRUE((*pin)->round_trip());
    follow_pin_title_strip(strip);
    facts = platform::read_layered_window(strip.strip);
    EXPECT_EQ(facts->rect, (PhysicalRect{100 + (240 - below.width) / 2, 274, below.width, below.height}));

    // Hidden with the pin and shown again with it.
    ASSERT_TRUE((*pin)->unmap());
    ASSERT_TRUE((*pin)->round_trip());
    follow_pin_title_strip(strip);
    EXPECT_FALSE(platform::read_layered_window(strip.strip)->mapped);
    ASSERT_TRUE((*pin)->map_raised());
    ASSERT_TRUE((*pin)->round_trip());
    follow_pin_title_strip(strip);
    EXPECT_TRUE(platform::read_layered_window(strip.strip)->mapped);

    // Above the pin, half transparent.
    update_pin_title_strip(strip, pin_id, style_with(1, 128));
    facts = platform::read_layered_window(strip.strip);
    EXPECT_EQ(facts->rect.y, 150 - 4 - below.height);
    pixels = platform::read_window_pixels(strip.strip, {0, 0, below.width, below.height});
    ASSERT_TRUE(pixels);
    top = &(*pixels)[static_cast<std::size_t>(below.width / 2) * 4];
    EXPECT_EQ(top[0], (0xE9 * 128 + 127) / 255);

    // No title: hidden and no longer brought back by a move.
    update_pin_title_strip(strip, pin_id, std::nullopt);
    EXPECT_FALSE(strip.applied);
    EXPECT_FALSE(platform::read_layered_window(strip.strip)->mapped);
    EXPECT_EQ(system.get_window_property(strip.strip, kPinTitleLiveProperty).value_or(1), 0u);
    follow_pin_title_strip(strip);
    EXPECT_FALSE(platform::read_layered_window(strip.strip)->mapped);

    const platform::NativeWindow window = strip.strip;
    destroy_pin_title_strip(strip);
    EXPECT_FALSE(strip.created);
    EXPECT_FALSE(platform::read_layered_window(window)->exists);
}

}  // namespace
}  // namespace brivanta::pin_window
