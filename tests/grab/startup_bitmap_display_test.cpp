/*
 * Paints startup bitmaps into an off-screen bitmap and checks which paints are accepted, how they
 * are counted and what is traced when a bitmap is dropped. A startup bitmap takes over a device
 * bitmap or is made from pixels. It paints region by region, or as one canvas only if its gaps
 * were declared black. These tests create device bitmaps and so need a display.
 */
#include <string>

#include <gtest/gtest.h>

#include "grab/startup_bitmap.hpp"

namespace brivanta::grab {
namespace {

const core::DesktopRect kBounds{-10, 0, 20, 10};
// Regions count from the canvas corner, not from desktop x = -10. The second is only five rows
// high, so the 10 × 5 area below it is a gap.
const std::vector<image::PixelRect> kTwoRegions = {{0, 0, 10, 10}, {10, 0, 10, 5}};

std::unique_ptr<platform::DeviceBitmap> destination() {
    auto bitmap = platform::DeviceBitmap::create(20, 10);
    EXPECT_TRUE(bitmap);
    return std::move(*bitmap);
}

TEST(StartupBitmapDisplay, RegionPaintsStayInsideCapturedRegionsAndCount) {
    auto bitmap = platform::DeviceBitmap::create(20, 10);
    ASSERT_TRUE(bitmap);
    auto startup = StartupBitmap::from_ddb(std::move(*bitmap), kBounds, kTwoRegions, CaptureSwitches{});
    ASSERT_TRUE(startup);
    const auto target = destination();
    // The target bitmap's id stands in for a window. The bitmap must stay alive while it is
    // painted on, hence the named owner above.
    const auto id = static_cast<platform::NativeWindow>(target->id());
    const BitmapBlit stretched{0, 0, 5, 5, 0, 0, 6, 5};
    // Columns 8 to 11 cross from one region into the other. Both are captured there, yet a blit
    // has to lie inside a single region.
    const BitmapBlit straddling{8, 0, 4, 4, 8, 0, 4, 4};
    for (const auto& bad : {stretched, straddling}) {
        const auto refused = (*startup)->paint_regions(id, std::span(&bad, 1));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().zh, "首屏 DIB BitBlt 源、目标或已捕获区域不符");
    }
    EXPECT_FALSE((*startup)->paint_whole_canvas(id, kBounds));  // gaps not known black
    const std::vector<BitmapBlit> three = {{0, 0, 5, 5, 0, 0, 5, 5}, {5, 5, 5, 5, 5, 5, 5, 5}, {10, 0, 10, 5, 10, 0, 10, 5}};
    ASSERT_TRUE((*startup)->paint_regions(id, three));
    // The refused paints before this left the count alone.
    EXPECT_EQ((*startup)->blit_count(), 3u);
    EXPECT_EQ((*startup)->last_blit_count(), 3u);
    EXPECT_EQ((*startup)->kind(), "ddb");
}

TEST(StartupBitmapDisplay, WholeCanvasNeedsBlackGapsAndTheExactViewport) {
    auto bitmap = platform::DeviceBitmap::create(20, 10);
    ASSERT_TRUE(bitmap);
    auto gapped = StartupBitmap::from_black_gapped_ddb(std::move(*bitmap), kBounds, kTwoRegions, CaptureSwitches{});
    ASSERT_TRUE(gapped);
    const auto target = destination();
    const auto id = static_cast<platform::NativeWindow>(target->id());
    // One column wider than the canvas: the viewport has to match exactly.
    EXPECT_FALSE((*gapped)->paint_whole_canvas(id, {-10, 0, 21, 10}));
    EXPECT_TRUE((*gapped)->paint_whole_canvas(id, kBounds));
    EXPECT_EQ((*gapped)->blit_count(), 1u);

    const std::vector<std::uint8_t> pixels(20 * 10 * 4, 124);
    auto own = StartupBitmap::from_pixels(kBounds, kTwoRegions, pixels, CaptureSwitches{});
    ASSERT_TRUE(own);
    EXPECT_EQ((*own)->kind(), "dib");
    // The pixels cover the whole canvas, gap included, but nothing declared the gap black, so only
    // region paints are open to this bitmap.
    const auto refused = (*own)->paint_whole_canvas(id, kBounds);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "首屏整画布缺少已验证黑色空隙或物理视口不符");
}

TEST(StartupBitmapDisplay, DropWritesItsTraceWhenTheVariableIsPresent) {
    // Set, even to nothing: the bitmaps' drop trace follows the variable's presence.
    const auto switches = capture_switches({.startup_trace = ""});
    auto bitmap = platform::DeviceBitmap::create(20, 10);
    ASSERT_TRUE(bitmap);
    auto startup = StartupBitmap::from_ddb(std::move(*bitmap), kBounds, kTwoRegions, switches);
    ASSERT_TRUE(startup);
    ::testing::internal::CaptureStdout();
    // Destroying the bitmap is what writes the line, so it has to happen while stdout is captured.
    startup->reset();
    const std::string line = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(line.starts_with("{\"phase\":\"startup_bitmap_drop\"")) << line;
    // 20 × 10 pixels × 4 bytes = 800.
    EXPECT_NE(line.find("\"source_bytes\":800"), std::string::npos) << line;
}

}  // namespace
}  // namespace brivanta::grab
