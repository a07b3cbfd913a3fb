/*
 * Checks the geometry behind captures on stored images held in memory, so no display is needed. It
 * starts with bounds checks and the union of monitors, goes on to crops and point lookups across a
 * desktop with a gap, and ends with reading turned monitors. Crop regions and lookup points count
 * from the top left of the union, not from the desktop origin. The rotation tests compute for each
 * result pixel which stored texel it must come from.
 */
#include <array>
#include <memory>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

#include "image/pixel_rect.hpp"
#include "core/geometry.hpp"
#include "grab/screen_layout.hpp"
#include "grab/desktop.hpp"
#include "grab/monitor_capture.hpp"
#include "memory_snapshot.hpp"

namespace brivanta::grab {
namespace {

TEST(RegionFitsWithin, ChecksEdgesWithoutWrapping) {
    struct Case { const char* name; image::PixelRect region; std::uint32_t w, h; bool want; };
    // The wrapping cases would pass a plain 32-bit sum: 0xFFFFFFFF + 2 becomes 1, 4294967295 + 20
    // becomes 19 and 0xFFFFFFF0 + 0x20 becomes 0x10, all below the limit. An empty region is
    // refused even though it lies inside.
    const Case cases[] = {
        {"whole image", {0, 0, 100, 50}, 100, 50, true},
        {"one too far right", {1, 0, 100, 50}, 100, 50, false},
        {"one too far down", {0, 1, 100, 50}, 100, 50, false},
        {"empty width", {0, 0, 0, 5}, 100, 50, false},
        {"empty height", {0, 0, 5, 0}, 100, 50, false},
        {"x wraps", {0xFFFFFFFF, 0, 2, 1}, 0xFFFFFFFF, 50, false},
        {"largest x", {4294967295u, 0, 20, 10}, 1920, 1080, false},
        {"y wraps", {0, 0xFFFFFFF0, 1, 0x20}, 100, 0xFFFFFFFF, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::fits_within(c.region, c.w, c.h), c.want);
    }
}

TEST(MonitorUnionBounds, CoversAllRectanglesOrNone) {
    // Without monitors there is no rectangle to report, so the result is empty, not a zero-sized
    // one.
    EXPECT_FALSE(monitor_union_bounds({}));
    const std::array<core::DesktopRect, 1> one = {core::DesktopRect{5, 6, 7, 8}};
    EXPECT_EQ(monitor_union_bounds(one), one[0]);
    const std::array<core::DesktopRect, 2> side_by_side = {core::DesktopRect{-1920, 0, 1920, 1080}, core::DesktopRect{0, 0, 1920, 1080}};
    // The left edge is -1920 and the right edge 0 + 1920, which makes the width 3840.
    EXPECT_EQ(monitor_union_bounds(side_by_side), (core::DesktopRect{-1920, 0, 3840, 1080}));
    // The span is 4,000,000,010 pixels. That would still fit an unsigned 32-bit width but not a
    // signed one, and it is refused.
    const std::array<core::DesktopRect, 2> too_wide = {core::DesktopRect{-2'000'000'000, 0, 10, 10}, core::DesktopRect{2'000'000'000, 0, 10, 10}};
    EXPECT_FALSE(monitor_union_bounds(too_wide));
}

// Two monitors of different heights with a gap below the shorter one: the left monitor paints
// blue = x, the right one green = y.
DesktopFrames two_monitor_desktop() {
    DesktopFrames frames;
    // The + 1 keeps painted pixels different from a gap: without it column 0 would be black like
    // the gap.
    auto left = std::make_shared<testing::MemorySnapshot>(4, 3, [](std::uint32_t x, std::uint32_t) {
        return std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>{static_cast<std::uint8_t>(x + 1), 0, 0};
    });
    auto right = std::make_shared<testing::MemorySnapshot>(2, 2, [](std::uint32_t, std::uint32_t y) {
        return std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>{0, static_cast<std::uint8_t>(y + 1), 0};
    });
    frames.frames = {{{-4, 0, 4, 3}, left}, {{0, 0, 2, 2}, right}};
    // The union starts at x = -4, so in crop coordinates the left monitor covers columns 0 to 3
    // and the right one columns 4 and 5. Row 2 under the right monitor belongs to no monitor.
    frames.bounds = {-4, 0, 6, 3};
    return frames;
}

TEST(CropDesktopRegion, JoinsMonitorsAndLeavesGapsOpaqueBlack) {
    const auto frames = two_monitor_desktop();
    const auto image = crop_desktop_region(frames, {3, 1, 3, 2});
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 3u);
    ASSERT_EQ(image->height, 2u);
    // Bytes run blue, green, red, alpha. The crop's first column is the left monitor's x = 3,
    // stored as blue 4; the next two are the right monitor, where y = 1 is stored as green 2.
    const std::vector<std::uint8_t> want = {
        4, 0, 0, 255, 0, 2, 0, 255, 0, 2, 0, 255,  // row 1: left x=3, right y=1
        4, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255,  // row 2: below the right monitor is a gap
    };
    EXPECT_EQ(image->pixels, want);
}

TEST(CropDesktopRegion, RefusesRegionsOutsideTheDesktop) {
    const auto frames = two_monitor_desktop();
    // A region may contain a gap as long as it stays inside the union.
    EXPECT_TRUE(crop_desktop_region(frames, {0, 0, 6, 3}));
    // One column too wide, one row too tall, and empty.
    for (const image::PixelRect region : {image::PixelRect{0, 0, 7, 3}, image::PixelRect{0, 0, 6, 4}, image::PixelRect{0, 0, 0, 3}}) {
        const auto result = crop_desktop_region(frames, region);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().zh, "选区超出虚拟桌面");
    }
}

TEST(DesktopScreenAt, UsesHalfOpenEdgesAndFallsBack) {
    auto frames = two_monitor_desktop();
    frames.cursor_screen = 1;
    EXPECT_EQ(desktop_screen_at(frames, 3, 0), 0u);
    EXPECT_EQ(desktop_screen_at(frames, 4, 0), 1u);  // the left monitor's right edge is the neighbour's
    EXPECT_EQ(desktop_screen_at(frames, 5, 2), 1u);  // in the gap: the pointer's screen
    // The screen's desktop position (0, 0) is moved by the union's origin: 0 - (-4) = 4.
    EXPECT_EQ(screen_rect_in_desktop(frames, 1), (core::DesktopRect{4, 0, 2, 2}));
}

TEST(FindOutputUnderCursor, RightAndBottomEdgesBelongToTheNeighbour) {
    const std::array<core::DesktopRect, 2> outputs = {core::DesktopRect{0, 0, 1920, 1080}, core::DesktopRect{1920, 0, 1920, 1080}};
    EXPECT_EQ(find_output_under_cursor(outputs, 1919, 0), 0u);
    EXPECT_EQ(find_output_under_cursor(outputs, 1920, 0), 1u);
    // Row 1080 is one below the last row, 1079. Unlike desktop_screen_at there is no fallback, so
    // the caller must handle an empty result.
    EXPECT_EQ(find_output_under_cursor(outputs, 0, 1080), std::nullopt);
}

// The pattern the console self-check uses: three channels with different prime periods, so a
// transposed, mirrored or shifted read-back never matches by accident.
TEST(ReadBackMonitorRegion, AppliesEveryRotation) {
    constexpr std::uint32_t W = 300, H = 200;
    MonitorCapture capture;
    capture.width = W;
    capture.height = H;
    capture.frame = {{0, 0, W, H}, std::make_shared<testing::MemorySnapshot>(W, H, [](std::uint32_t x, std::uint32_t y) {
                         return std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>{
                             static_cast<std::uint8_t>(x % 251), static_cast<std::uint8_t>(y % 241),
                             static_cast<std::uint8_t>((x + y) % 239)};
                     })};
    // Off-centre and not square, so swapped axes or a wrong corner show up. It is also small
    // enough that each turned lookup stays inside the 300 × 200 stored image: for R90, x runs from
    // 11 to 67 and y from 110 to 192.
    const image::PixelRect region{7, 11, 83, 57};
    for (auto rotation : {Rotation::Identity, Rotation::R90, Rotation::R180, Rotation::R270}) {
        SCOPED_TRACE(rotation_name(rotation));
        capture.rotation = rotation;
        const auto image = read_back_monitor_region(capture, region);
        ASSERT_TRUE(image);
        for (std::uint32_t j = 0; j < region.height; ++j) {
            for (std::uint32_t i = 0; i < region.width; ++i) {
                // (ox, oy) is the pixel as the monitor shows it and (sx, sy) the stored texel
                // behind it. For the first pixel (7, 11), R90 gives (11, 192), R180 gives (292,
                // 188) and R270 gives (288, 7).
                const std::uint32_t ox = 7 + i, oy = 11 + j;
                std::uint32_t sx = ox, sy = oy;
                // The comma keeps both assignments under the if; a semicolon would let the second
                // run for each rotation.
                if (rotation == Rotation::R90) sx = oy, sy = H - 1 - ox;
                if (rotation == Rotation::R180) sx = W - 1 - ox, sy = H - 1 - oy;
                if (rotation == Rotation::R270) sx = W - 1 - oy, sy = ox;
                const std::uint8_t* p = &image->pixels[(std::size_t{j} * region.width + i) * 4];
                // ASSERT stops at the first wrong pixel; the region has 4731 of them per rotation,
                // and each could otherwise report.
                ASSERT_EQ(p[0], sx % 251) << i << "," << j;
                ASSERT_EQ(p[1], sy % 241) << i << "," << j;
                ASSERT_EQ(p[2], (sx + sy) % 239) << i << "," << j;
                ASSERT_EQ(p[3], 255);
            }
        }
        // In 32 bits 4294967295 + 20 wraps to 19, which would look like a region inside the
        // monitor.
        const auto outside = read_back_monitor_region(capture, {4294967295u, 0, 20, 10});
        ASSERT_FALSE(outside);
        EXPECT_EQ(outside.error().message().zh, "选区为空或超出显示器边界");
    }
}

// Texel (x, y) of the stored image carries x and y in its three colour bytes.
std::shared_ptr<testing::MemorySnapshot> coordinate_snapshot(std::uint32_t w, std::uint32_t h) {
    // One byte cannot hold a coordinate above 255, so the third byte takes the upper bits: x in
    // its low four bits, y in its high four. Coordinates up to 4095 are kept exactly. Texel (1919,
    // 1079) is stored as 127, 55 and 0x47.
    return std::make_shared<testing::MemorySnapshot>(w, h, [](std::uint32_t x, std::uint32_t y) {
        return std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                                                    static_cast<std::uint8_t>((x >> 8) | (y >> 8) << 4)};
    });
}

std::pair<std::uint32_t, std::uint32_t> texel_of(const DesktopRegionImage& image, std::uint32_t i, std::uint32_t j) {
    const std::uint8_t* p = &image.pixels[(std::size_t{j} * image.width + i) * 4];
    // Undoes the packing of coordinate_snapshot: 127 + 7 × 256 = 1919 and 55 + 4 × 256 = 1079.
    return {p[0] | (p[2] & 15u) << 8, p[1] | (p[2] >> 4) << 8};
}

TEST(ReadFrameRegion, ATurnedOutputIsReadInDesktopOrientation) {
    // A 1920 × 1080 stored image; the output shows it 1080 × 1920 (or 1920 × 1080 half turned).
    const auto stored = coordinate_snapshot(1920, 1080);
    struct Case {
        Rotation rotation;
        std::uint32_t width, height;  // the output in desktop orientation
        std::pair<std::uint32_t, std::uint32_t> first, last;  // texels of result pixels (0, 0) and (9, 19)
    };
    // Result pixel (9, 19) comes from (19, 1079 - 9) for R90, from (1919 - 9, 1079 - 19) for R180
    // and from (1919 - 19, 9) for R270. The quarter turns swap the output's width and height.
    for (const auto& c : {Case{Rotation::R90, 1080, 1920, {0, 1079}, {19, 1070}},
                          Case{Rotation::R180, 1920, 1080, {1919, 1079}, {1910, 1060}},
                          Case{Rotation::R270, 1080, 1920, {1919, 0}, {1900, 9}}}) {
        SCOPED_TRACE(rotation_name(c.rotation));
        const MonitorFrame frame{{0, 0, c.width, c.height}, stored, c.rotation};
        const auto image = read_frame_region(frame, {0, 0, 10, 20});
        ASSERT_TRUE(image) << image.error().message().zh;
        EXPECT_EQ(texel_of(*image, 0, 0), c.first);
        EXPECT_EQ(texel_of(*image, 9, 19), c.last);
        for (std::size_t k = 3; k < image->pixels.size(); k += 4) ASSERT_EQ(image->pixels[k], 255);
    }
}

TEST(ReadFrameRegion, RefusesAStoredImageThatIsNotTheTurnedOutputAndStopsWhenCancelled) {
    const auto stored = coordinate_snapshot(64, 200);
    // Not turned: a quarter turn would need the stored image to be 200 × 64.
    const auto mismatched = read_frame_region({{0, 0, 64, 200}, stored, Rotation::R90}, {0, 0, 8, 8});
    ASSERT_FALSE(mismatched);
    EXPECT_EQ(mismatched.error().message().zh, "采集选区或存储纹理范围无效");
    // A 64 × 200 stored image fits a 64 × 200 output only when unturned or half turned, so the
    // quarter turns cannot be used here.
    for (auto rotation : {Rotation::Identity, Rotation::R180}) {
        SCOPED_TRACE(rotation_name(rotation));
        int checks = 0;
        // Asked before the first row and again every 64 rows: the third check (row 128) stops it.
        const auto cancelled = read_frame_region({{0, 0, 64, 200}, stored, rotation}, {0, 0, 64, 200},
                                                 [&checks] { return ++checks == 3; });
        ASSERT_FALSE(cancelled);
        EXPECT_EQ(cancelled.error().kind(), capture_cancelled().kind());
        // Exactly three calls: once the callback has said stop, it is not asked again.
        EXPECT_EQ(checks, 3);
    }
}

}  // namespace
}  // namespace brivanta::grab
