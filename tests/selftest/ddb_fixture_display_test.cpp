#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "grab/trace_records.hpp"
#include "selftest/ddb_self_check.hpp"
#include "grab/device_bitmaps.hpp"

namespace brivanta::selftest {
namespace {

using grab::testing::keys_of;
using grab::testing::phases_of;
using grab::testing::records_of;

std::uint32_t pixel_at(const std::vector<std::uint8_t>& pixels, std::size_t index) {
    const std::uint8_t* p = &pixels[index * 4];
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The first pixel of `pixels` (the rectangle `rect` of physical space) that is not `expected`.
template <class Expected>
::testing::AssertionResult all_pixels_are(const std::vector<std::uint8_t>& pixels, const core::DesktopRect& rect, Expected expected) {
    if (pixels.size() != std::size_t{rect.width} * rect.height * 4) return ::testing::AssertionFailure() << "length";
    for (std::uint32_t i = 0; i < rect.width * rect.height; ++i) {
        // Positions wrap in 32 bits, as the fixture pattern's arithmetic does.
        const auto x = static_cast<std::int32_t>(static_cast<std::uint32_t>(rect.x) + i % rect.width);
        const auto y = static_cast<std::int32_t>(static_cast<std::uint32_t>(rect.y) + i / rect.width);
        if (pixel_at(pixels, i) != expected(x, y)) {
            return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << pixel_at(pixels, i)
                                                 << ", expected " << expected(x, y);
        }
    }
    return ::testing::AssertionSuccess();
}

// A screen holding the fixture pattern with alpha bytes that are not 255.
grab::FrozenDesktop fixture_screen(const core::DesktopRect& rect) {
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t row = 0; row < rect.height; ++row) {
        for (std::uint32_t column = 0; column < rect.width; ++column) {
            const auto value = grab::fixture_pixel(rect.x + static_cast<std::int32_t>(column), rect.y + static_cast<std::int32_t>(row));
            for (int shift : {0, 8, 16}) pixels.push_back(static_cast<std::uint8_t>(value >> shift));
            pixels.push_back(static_cast<std::uint8_t>(13 * row + column));
        }
    }
    return *grab::FrozenDesktop::create(rect, std::move(pixels));
}

grab::FrozenScreens fixture_screens(const std::vector<core::DesktopRect>& rects, std::int32_t cursor_x, std::int32_t cursor_y) {
    std::vector<grab::FrozenDesktop> screens;
    for (const auto& rect : rects) screens.push_back(fixture_screen(rect));
    return *grab::build_frozen_screens(std::move(screens), cursor_x, cursor_y, 0);
}

TEST(DdbFixtureDisplay, AFixtureDeviceReadsBackAsTheFixturePatternWithOpaqueAlpha) {
    // The second rectangle runs past the largest coordinate: its positions wrap like the pattern.
    for (const core::DesktopRect rect : {core::DesktopRect{-98, -7, 150, 40}, core::DesktopRect{2147483647 - 2, 2147483647, 6, 2}}) {
        SCOPED_TRACE(::testing::Message() << rect.x << "," << rect.y);
        auto device = grab::create_fixture_device_ddb(rect);
        ASSERT_TRUE(device) << device.error().message().zh;
        const auto pixels = device->bitmap->read_back(
            {0, 0, static_cast<std::int32_t>(rect.width), static_cast<std::int32_t>(rect.height)});
        ASSERT_TRUE(pixels);
        EXPECT_TRUE(all_pixels_are(*pixels, rect, grab::fixture_pixel));
    }
}

TEST(DdbFixtureDisplay, FrozenScreensThroughTheSingleBitmapComeBackUnchanged) {
    const auto switches = grab::capture_switches({.startup_trace = "1"});
    // A gap above the second screen; the cursor stated at (0, 0) is put on screen 1's centre.
    const std::vector<core::DesktopRect> rects = {{-40, 0, 48, 64}, {8, 20, 60, 44}};
    auto freeze = grab::freeze_fixture_through_ddb(fixture_screens(rects, 10, 30), switches);
    ASSERT_TRUE(freeze) << freeze.error().message().zh;
    EXPECT_TRUE(freeze->fixture);
    EXPECT_EQ(freeze->cursor_x, 38);
    EXPECT_EQ(freeze->cursor_y, 42);
    const core::DesktopRect bounds{-40, 0, 108, 64};
    const auto union_pixel = [&](std::int32_t x, std::int32_t y) {
        for (const auto& r : rects) {
            if (r.x <= x && x < r.x + static_cast<std::int32_t>(r.width) && r.y <= y && y < r.y + static_cast<std::int32_t>(r.height)) {
                return grab::fixture_pixel(x, y);
            }
        }
        return 0xff000000u;
    };
    const auto native = freeze->native_cache->bitmap().read_back({0, 0, 108, 64});
    ASSERT_TRUE(native);
    EXPECT_TRUE(all_pixels_are(*native, bounds, union_pixel));

    ::testing::internal::CaptureStdout();
    const auto frozen = grab::read_back_deferred_freeze(std::move(*freeze));
    const std::string trace = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(frozen) << frozen.error().message().zh;
    EXPECT_EQ(frozen->bounds, bounds);
    EXPECT_EQ(frozen->cursor_screen, 1u);
    ASSERT_EQ(frozen->screens.size(), 2u);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(frozen->screens[i].bounds(), rects[i]);
        EXPECT_TRUE(all_pixels_are(frozen->screens[i].image().pixels, rects[i], grab::fixture_pixel)) << i;
    }
    const auto readbacks = records_of(trace, "startup_ddb_readback");
    ASSERT_EQ(readbacks.size(), 1u) << trace;
    const auto& r = readbacks[0];
    EXPECT_EQ(r["fixture"], true);
    EXPECT_EQ(r["screen_capture_calls"], 0);
    EXPECT_EQ(r["capture_timing_fixture_upload_executed"], true);
    EXPECT_EQ(r["capture_timing_desktop_bitblt_executed"], false);
    EXPECT_EQ(r["requested_capture_strategy"], "fixture");
    EXPECT_EQ(r["capture_timings_ms"]["desktop_bitblt_ms"], 0.0);
}

TEST(DdbFixtureDisplay, FixturesThatDoNotDescribeTheirScreensAreRefused) {
    struct Case { const char* name; void (*spoil)(grab::FrozenScreens&); const char* error; };
    const Case cases[] = {
        {"bounds wider than the screens", [](grab::FrozenScreens& f) { f.bounds.width += 1; }, "DDB fixture 的元数据或紧凑预算不符"},
        {"bounds moved", [](grab::FrozenScreens& f) { f.bounds.x -= 1; }, "DDB fixture 的元数据或紧凑预算不符"},
        {"cursor screen past the end", [](grab::FrozenScreens& f) { f.cursor_screen = 2; }, "DDB fixture 的元数据或紧凑预算不符"},
        {"no screens", [](grab::FrozenScreens& f) { f.screens.clear(); }, "DDB 冻结没有活动屏幕"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fixture = fixture_screens({{0, 0, 32, 16}, {32, 0, 32, 16}}, 0, 0);
        c.spoil(fixture);
        const auto freeze = grab::freeze_fixture_through_ddb(std::move(fixture), grab::CaptureSwitches{});
        ASSERT_FALSE(freeze);
        EXPECT_EQ(freeze.error().message().zh, c.error);
    }
}

TEST(DdbFixtureDisplay, AScreenCoveredByAnEarlierOneCannotBeTheCursorScreen) {
    // Screen 1 lies inside screen 0: its centre is found on screen 0.
    auto fixture = fixture_screens({{0, 0, 64, 64}, {16, 16, 16, 16}}, 0, 0);
    fixture.cursor_screen = 1;
    const auto freeze = grab::freeze_fixture_through_ddb(std::move(fixture), grab::CaptureSwitches{});
    ASSERT_FALSE(freeze);
    EXPECT_EQ(freeze.error().message().zh, "DDB fixture 当前屏幕不唯一或顺序不符");
}

TEST(DdbFixtureDisplay, TheStartupSelfCheckPrintsItsThreeCompletionLines) {
    ::testing::internal::CaptureStdout();
    const auto result = run_startup_ddb_self_check(grab::CaptureSwitches{});
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result) << result.error().message().zh;
    EXPECT_EQ(phases_of(out), (std::vector<std::string>{"startup_ddb_fixture_complete", "startup_whole_canvas_paint_fixture_prime",
                                                        "startup_whole_canvas_paint_fixture_complete",
                                                        "startup_device_ddb_fixture_complete", "startup_device_ddb_fixture_complete"}))
        << out;
    const auto line = records_of(out, "startup_ddb_fixture_complete")[0];
    EXPECT_EQ(keys_of(line),
              (std::vector<std::string>{
                  "phase", "pid", "width", "height", "source_bytes", "pixels", "capture_id", "original_capture_bitmap_id",
                  "native_cache_bitmap_id", "cpu_all_pixels_verified", "native_cache_all_pixels_verified",
                  "cpu_alpha_opaque", "top_down_verified", "native_cache_independent", "actual_dib_destination_released",
                  "screen_dc_released", "source_same_capture", "native_cache_actual_blits", "native_reserved_alpha_ignored",
                  "native_bgr_only_verified", "native_cache_bitmap_kind", "screen_capture_calls", "window_created",
                  "qt_window_created", "qt_application_created", "cpu_render_image_created", "global_input",
                  "fixture_only", "actual_ready_verified"}));
    EXPECT_EQ(line["source_bytes"], 614400);
    EXPECT_EQ(line["pixels"], 153600);
    EXPECT_EQ(line["native_cache_actual_blits"], 1);
    EXPECT_EQ(line["native_cache_bitmap_kind"], "ddb");
    EXPECT_NE(line["original_capture_bitmap_id"], line["native_cache_bitmap_id"]);
    const auto devices = records_of(out, "startup_device_ddb_fixture_complete");
    EXPECT_EQ(devices[0]["force_same_source_cpu_fallback"], false);
    EXPECT_EQ(devices[1]["force_same_source_cpu_fallback"], true);
}

}  // namespace
}  // namespace brivanta::selftest
