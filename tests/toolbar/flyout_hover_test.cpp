/*
 * Drives the hover and pin logic of the toolbar's flyouts without a real clock. Enter and leave
 * calls may return a timer with a delay and a generation, and the test plays the clock by handing
 * that generation back to flyout_timer_fired. All progress lives in the FlyoutState passed to each
 * call.
 */
#include <gtest/gtest.h>

#include "toolbar/flyout_hover.hpp"

namespace brivanta::toolbar {
namespace {

TEST(FlyoutHover, HoverOpensAfterItsTimerAndLeavingClosesAfterAnother) {
    FlyoutState state;
    const auto open_timer = flyout_button_enter(state, 0, true);
    ASSERT_TRUE(open_timer);
    EXPECT_EQ(open_timer->delay_ms, 60);
    // Leaving before the timer fires: the stale timer does nothing.
    EXPECT_FALSE(flyout_button_leave(state, 0));
    // The leave outdated this generation, so the late timer must not open anything.
    flyout_timer_fired(state, open_timer->generation);
    EXPECT_EQ(state.open, kNoFlyout);

    const auto again = flyout_button_enter(state, 0, true);
    flyout_timer_fired(state, again->generation);
    EXPECT_EQ(state.open, 0);
    EXPECT_FALSE(state.pinned);
    // A second group takes over after 60 ms.
    const auto leave = flyout_button_leave(state, 0);
    EXPECT_EQ(leave->delay_ms, 120);
    const auto switch_timer = flyout_button_enter(state, 2, true);
    // Entering group 2 replaced the pending close, so firing the older timer leaves group 0 open
    // until the switch timer fires.
    flyout_timer_fired(state, leave->generation);
    EXPECT_EQ(state.open, 0);
    flyout_timer_fired(state, switch_timer->generation);
    EXPECT_EQ(state.open, 2);
    // Into the panel keeps it, out of it closes after 120 ms.
    flyout_button_leave(state, 2);
    flyout_panel_enter(state);
    const auto out = flyout_panel_leave(state);
    ASSERT_TRUE(out);
    flyout_timer_fired(state, out->generation);
    EXPECT_EQ(state.open, kNoFlyout);
}

TEST(FlyoutHover, APinnedFlyoutStaysUntilItsChevronIsClickedAgain) {
    FlyoutState state;
    flyout_chevron_click(state, 1);
    EXPECT_EQ(state.open, 1);
    EXPECT_TRUE(state.pinned);
    // While a flyout is pinned, entering or leaving other buttons starts no timer, so hovering can
    // neither replace nor close it.
    EXPECT_FALSE(flyout_button_enter(state, 3, true));
    EXPECT_FALSE(flyout_button_leave(state, 3));
    EXPECT_FALSE(flyout_panel_leave(state));
    EXPECT_EQ(state.open, 1);
    flyout_chevron_click(state, 1);
    EXPECT_EQ(state.open, kNoFlyout);
    // With false as the last argument no timer starts even though nothing is pinned, but the
    // hovered button is still recorded.
    EXPECT_FALSE(flyout_button_enter(state, 3, false));
    EXPECT_EQ(state.hovered, 3);
    flyout_chevron_click(state, 4);
    close_flyout(state);
    EXPECT_EQ(state.open, kNoFlyout);
    EXPECT_FALSE(state.pinned);
}

}  // namespace
}  // namespace brivanta::toolbar
