#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "desktop_fixture.hpp"
#include "trace_records.hpp"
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

TEST(DeviceBitmapsDisplay, TheFixtureReadBackRecordTellsUploadsAndTheCpuFallbackApart) {
    ::setenv("BRIVANTA_STARTUP_TRACE", "1", 1);
    struct Case { bool fallback; const char* strategy; bool early; nlohmann::ordered_json gaps; };
    // The fixture's second screen starts 60 rows lower: one 360 × 60 gap above it.
    for (const auto& c : {Case{false, "device-ddb-deferred-readback", false, 1},
                          Case{true, "device-ddb-same-source-cpu-fallback", true, nullptr}}) {
        SCOPED_TRACE(c.fallback);
        ::testing::internal::CaptureStdout();
        const auto result = run_multi_screen_ddb_fixture(c.fallback);
        const std::string trace = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(result) << result.error().message().zh;
        // Fixture screens are uploaded, not traced copies: no per-device record.
        EXPECT_TRUE(testing::records_of(trace, "startup_gdi_device_ddb_screen").empty());
        const auto readbacks = testing::records_of(trace, "startup_ddb_readback");
        ASSERT_EQ(readbacks.size(), 1u) << trace;
        const auto& r = readbacks[0];
        EXPECT_EQ(r["fixture"], true);
        EXPECT_EQ(r["screen_capture_calls"], 0);
        EXPECT_EQ(r["requested_capture_strategy"], "device-fixture");
        EXPECT_EQ(r["capture_strategy"], c.strategy);
        EXPECT_EQ(r["readback_before_native_surface"], c.early);
        EXPECT_EQ(r["native_cache_clear_rectangles"], c.gaps);
        if (!c.early) {
            EXPECT_EQ(r["native_cache_clear_pixels"], 360 * 60);
        }
        EXPECT_EQ(r["source_bytes"], (120 * 320 + 360 * 260) * 4);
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
