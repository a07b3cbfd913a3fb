#include <string>

#include <gtest/gtest.h>

#include "desktop_fixture.hpp"
#include "grab/device_bitmaps.hpp"

namespace brivanta::grab {
namespace {

using testing::PaintedTwoMonitorDesktop;

TEST(DeviceBitmapsDisplay, FixturePassesOnTheDevicePathAndWithTheCpuFallback) {
    for (bool fallback : {false, true}) {
        SCOPED_TRACE(fallback);
        ::testing::internal::CaptureStdout();
        const auto result = run_multi_screen_ddb_fixture(fallback);
        const std::string line = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(result) << result.error().message().zh;
        EXPECT_TRUE(line.starts_with("{\"phase\":\"startup_device_ddb_fixture_complete\"")) << line;
        EXPECT_NE(line.find(fallback ? "\"native_bitmap_kind\":\"dib\"" : "\"native_bitmap_kind\":\"ddb\""),
                  std::string::npos)
            << line;
        EXPECT_NE(line.find(fallback ? "\"native_bitmap_blits\":2" : "\"native_bitmap_blits\":1"), std::string::npos);
    }
}

TEST(DeviceBitmapsDisplay, DeferredReadBackAndNativeCacheShowTheDesktop) {
    PaintedTwoMonitorDesktop desktop;
    desktop.warp_pointer(1500, 10);
    auto freeze = freeze_desktop_through_ddbs();
    ASSERT_TRUE(freeze) << freeze.error().message().zh;
    ASSERT_EQ(freeze->devices.size(), 2u);
    const auto cache = freeze->native_cache;
    EXPECT_EQ(cache->kind(), "ddb");
    EXPECT_TRUE(cache->whole_canvas_allowed());
    const auto native = cache->bitmap().read_back({0, 0, 1920, 1080});
    ASSERT_TRUE(native);
    EXPECT_TRUE(PaintedTwoMonitorDesktop::matches_pattern(*native, 0, 0, 1920, 1080));
    const auto frozen = read_back_deferred_freeze(std::move(*freeze));
    ASSERT_TRUE(frozen) << frozen.error().message().zh;
    EXPECT_EQ(frozen->cursor_screen, 1u);
    for (const auto& screen : frozen->screens) {
        const auto& b = screen.bounds();
        EXPECT_TRUE(PaintedTwoMonitorDesktop::matches_pattern(screen.image().pixels, static_cast<std::uint32_t>(b.x),
                                                              static_cast<std::uint32_t>(b.y), b.width, b.height));
    }
}

}  // namespace
}  // namespace brivanta::grab
