/*
 * Checks what is refused before a startup bitmap is made: bad sizes, origins, regions and pixel
 * lengths. The checks are plain arithmetic on bounds and buffers.
 */
#include <gtest/gtest.h>

#include "grab/startup_bitmap.hpp"

namespace brivanta::grab {
namespace {

TEST(StartupBitmapGeometry, ChecksSizeBudgetOriginAndRegions) {
    struct Case { const char* name; core::DesktopRect bounds; std::vector<image::PixelRect> regions; const char* want; };
    // 8192 × 8192 × 4 bytes is exactly 256 MiB and still allowed. 2,147,483,000 + 1000 passes the
    // signed 32-bit limit of 2,147,483,647. In the last case the byte count no longer fits 64
    // bits, and that has a message of its own.
    const Case cases[] = {
        {"exactly 256 MiB", {0, 0, 8192, 8192}, {{0, 0, 1, 1}}, nullptr},
        {"1 GiB", {0, 0, 16384, 16384}, {{0, 0, 1, 1}}, "首屏 DIB 尺寸、坐标、区域或像素预算无效"},
        {"origin overflows", {2'147'483'000, 0, 1000, 10}, {{0, 0, 1, 1}}, "首屏 DIB 尺寸、坐标、区域或像素预算无效"},
        {"no region", {0, 0, 10, 10}, {}, "首屏 DIB 尺寸、坐标、区域或像素预算无效"},
        {"region one pixel past", {0, 0, 10, 10}, {{0, 0, 11, 10}}, "首屏 DIB 尺寸、坐标、区域或像素预算无效"},
        {"pixel count overflows", {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}, {{0, 0, 1, 1}}, "首屏 DIB 像素长度溢出"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = check_startup_geometry(c.bounds, c.regions);
        if (c.want == nullptr) {
            EXPECT_TRUE(result);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().message().zh, c.want);
        }
    }
}

TEST(StartupBitmapGeometry, RefusesShortPixelsBeforeMakingABitmap) {
    // No display is needed: the length check comes before any bitmap is created.
    const auto result = StartupBitmap::from_pixels({0, 0, 2, 2}, {{0, 0, 2, 2}}, std::vector<std::uint8_t>(15), CaptureSwitches{});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message().zh, "首屏自有 DIB 像素长度不符");
}

}  // namespace
}  // namespace brivanta::grab
