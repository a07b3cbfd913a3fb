#include <gtest/gtest.h>

#include "desktop_fixture.hpp"
#include "grab/live_capture.hpp"

namespace brivanta::grab {
namespace {

using testing::PaintedTwoMonitorDesktop;

TEST(LiveCaptureDisplay, ReadsThePatternAndSeesLaterChanges) {
    PaintedTwoMonitorDesktop desktop;
    auto session = LiveCapture::open_desktop();
    ASSERT_TRUE(session) << session.error().message().en;
    EXPECT_EQ(session->memory_stats().outputs, 2u);
    const auto first = session->read_region({900, 100, 120, 50});
    ASSERT_TRUE(first) << first.error().message().en;
    EXPECT_TRUE(PaintedTwoMonitorDesktop::matches_pattern(first->pixels, 900, 100, 120, 50));
    const auto unchanged = session->read_region({900, 100, 120, 50});
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->pixels, first->pixels);

    desktop.fill_rect(950, 110, 10, 10, 0x123456);
    const auto changed = session->read_region({950, 110, 1, 1});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->pixels, (std::vector<std::uint8_t>{0x56, 0x34, 0x12, 255}));
}

TEST(LiveCaptureDisplay, RegionSessionCoversOnlyItsOutputs) {
    PaintedTwoMonitorDesktop desktop;
    auto session = LiveCapture::open_region({1000, 0, 200, 100});
    ASSERT_TRUE(session) << session.error().message().en;
    EXPECT_EQ(session->memory_stats().outputs, 1u);
    const auto pixels = session->read_region({1000, 0, 200, 100});
    ASSERT_TRUE(pixels);
    EXPECT_TRUE(PaintedTwoMonitorDesktop::matches_pattern(pixels->pixels, 1000, 0, 200, 100));
}

TEST(LiveCaptureDisplay, RegionSessionRefusesAnAreaNoMonitorCanServe) {
    struct Case { const char* name; core::DesktopRect area; const char* error; };
    const Case cases[] = {
        {"zero width", {0, 0, 0, 10}, "采集物理范围无效"},
        {"right edge past i32", {2147483000, 0, 1000, 10}, "采集物理范围无效"},
        {"bottom edge past i32", {0, 2147483000, 10, 1000}, "采集物理范围无效"},
        {"outside every monitor", {-5000, -5000, 10, 10}, "采集选区未与活动显示器相交"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto session = LiveCapture::open_region(c.area);
        ASSERT_FALSE(session);
        EXPECT_EQ(session.error().message().zh, c.error);
    }
}

}  // namespace
}  // namespace brivanta::grab
