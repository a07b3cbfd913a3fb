#include "long_capture/long_capture_window.hpp"

#include <gtest/gtest.h>

namespace brivanta::long_capture {
namespace {

TEST(LongPanelRect, SitsBesideTheAreaOnTheRoomierSideWithinTheDesktop) {
    const core::DesktopRect desktop{0, 0, 1920, 1080};
    struct Case {
        core::DesktopRect area;
        core::DesktopRect panel;
    };
    const Case cases[] = {
        {{100, 200, 600, 700}, {712, 200, 280, 560}},     // room on the right
        {{1300, 100, 600, 400}, {1008, 100, 280, 560}},   // the right edge is too close
        {{10, 900, 1900, 170}, {1640, 520, 280, 560}},    // no room either side: kept on screen
    };
    for (const Case& c : cases) EXPECT_EQ(long_panel_rect(c.area, desktop), c.panel) << c.area.x;
}

}  // namespace
}  // namespace brivanta::long_capture
