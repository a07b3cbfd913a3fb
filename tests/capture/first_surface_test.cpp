/*
 * Tests the edges of the first surface that can be checked without showing a window: validation of
 * the launch data, conversion of a frozen desktop into it, typed failures, environment switches
 * and the wheel settings reader. The launch tests start from a small valid description and break
 * one thing at a time, so the error text tells which check refused it. The other tests build their
 * input on the spot and compare the returned values.
 */
#include "capture/first_surface.hpp"

#include <gtest/gtest.h>

#include "core/environment.hpp"
#include "grab/fast_capture.hpp"

namespace brivanta::capture {
namespace {

// Builds a valid launch with one screen that fills the desktop. screens and plane_images run in
// parallel: the entry at an index describes the same plane in both.
FirstSurfaceLaunch planes_launch(std::uint32_t width, std::uint32_t height) {
    FirstSurfaceLaunch launch;
    launch.desktop = {0, 0, width, height};
    launch.screens = {{0, 0, width, height}};
    auto image = std::make_shared<image::BgraImage>();
    image->width = width;
    image->height = height;
    // Four bytes per pixel; the cast comes first so that the product is computed in size_t and not
    // in 32 bits.
    image->pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    launch.plane_images = {image};
    return launch;
}

// Folds the result into one string, so a launch that wrongly succeeds shows up as "launched" in
// the comparison.
std::string launch_failure(FirstSurfaceLaunch launch) {
    auto result = first_surface_worker(std::move(launch));
    return result ? std::string("launched") : result.error().message().zh;
}

TEST(FirstSurfaceLaunch, RefusesBadInputBeforeAnyThreadStarts) {
    struct Case {
        const char* name;
        std::function<void(FirstSurfaceLaunch&)> change;
        const char* want;
    };
    const Case cases[] = {
        {"disabled", [](FirstSurfaceLaunch& l) { l.switches.disabled = true; }, "快速首屏已禁用"},
        {"no bitmap in the native form", [](FirstSurfaceLaunch& l) { l.plane_images.clear(); }, "快速首屏原生元数据缺少冻结位图"},
        {"no planes", [](FirstSurfaceLaunch& l) { l.screens.clear(); }, "快速首屏桌面范围无效"},
        {"desktop too wide", [](FirstSurfaceLaunch& l) { l.desktop.width = 16385; }, "快速首屏桌面范围无效"},
        {"plane outside the desktop",
         [](FirstSurfaceLaunch& l) { l.screens[0].x = 1; },
         "快速首屏图像范围无效"},
        {"plane pixels of another size",
         [](FirstSurfaceLaunch& l) {
             // Changes a copy and puts it in place of the shared image. Only the width field
             // differs, so the image no longer matches its 8 by 6 plane.
             auto image = std::make_shared<image::BgraImage>(*l.plane_images[0]);
             image->width = 3;
             l.plane_images[0] = image;
         },
         "快速首屏像素与物理尺寸不匹配"},
        {"selection one pixel beyond", [](FirstSurfaceLaunch& l) { l.initial_selection = image::PixelRect{0, 0, 9, 7}; },
         "快速首屏选区无效"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh launch for each case keeps one change from hiding the next. On this 8 by 6
        // desktop the 9 by 7 selection is one pixel too large both ways.
        auto launch = planes_launch(8, 6);
        c.change(launch);
        EXPECT_EQ(launch_failure(std::move(launch)), c.want);
    }
}

TEST(FirstSurfaceLaunch, TakesAFreezeAsPlanesRelativeToTheDesktop) {
    std::vector<grab::FrozenDesktop> screens;
    // The first screen has a negative origin and a different y, so forgetting to subtract the
    // desktop origin on either axis would show.
    for (const core::DesktopRect rect : {core::DesktopRect{-40, 10, 4, 3}, core::DesktopRect{0, 0, 6, 5}}) {
        auto screen = grab::FrozenDesktop::create(rect, std::vector<std::uint8_t>(std::size_t{rect.width} * rect.height * 4, 9));
        ASSERT_TRUE(screen);
        screens.push_back(std::move(*screen));
    }
    auto frozen = grab::build_frozen_screens(std::move(screens), 2, 2, 0);
    ASSERT_TRUE(frozen);
    const auto launch = launch_from_frozen_screens(*frozen);
    // The bounding box runs from x = -40 to 6 and from y = 0 to 13, hence 46 by 13. The second
    // screen then starts at 0 - (-40) = 40.
    EXPECT_EQ(launch.desktop, (core::DesktopRect{-40, 0, 46, 13}));
    ASSERT_EQ(launch.screens.size(), 2u);
    EXPECT_EQ(launch.screens[0], (image::PixelRect{0, 10, 4, 3}));
    EXPECT_EQ(launch.screens[1], (image::PixelRect{40, 0, 6, 5}));
    // The point (2, 2) passed above lies in the second screen, which has index 1.
    EXPECT_EQ(launch.current_screen, 1u);
    ASSERT_EQ(launch.plane_images.size(), 2u);
    EXPECT_EQ(launch.plane_images[1]->width, 6u);
}

TEST(FirstSurfaceLaunch, FailuresAreRecognisedByTypeNotText) {
    const NativeSurfaceFailure failure{"快速首屏未能获得键盘焦点", FirstSurfaceStage::Foreground, NativeFailureKind::ActivationFailed};
    const auto error = failure.to_error();
    EXPECT_EQ(error.message().zh, "快速首屏未能获得键盘焦点 [native=ActivationFailed, stage=Foreground]");
    // The round trip gives back the message without the bracketed suffix that to_error adds; a
    // plain error with the same words is not recognised.
    EXPECT_EQ(as_native_surface_failure(error), failure);
    EXPECT_FALSE(as_native_surface_failure(core::Error::internal("快速首屏未能获得键盘焦点")));
}

TEST(FirstSurfaceSwitches, ReadTheirVariablesByTheirOwnRules) {
    struct Case {
        const char* name;
        std::optional<std::string> surface, trace, request;
        bool disabled, records, timing;
        std::optional<std::uint64_t> request_qpc;
    };
    // The rules differ on purpose of the table: only an exact "0" disables, any set value turns on
    // records, even "0", and timing needs "1". The stamp is a decimal number with an optional plus
    // sign; anything else leaves it empty.
    const Case cases[] = {
        {"nothing set", {}, {}, {}, false, false, false, {}},
        {"exactly 0 disables", "0", "1", "12345", true, true, true, 12345},
        {"00 does not", "00", "yes", "+7", false, true, false, 7},
        {"empty does not", "", "0", "abc", false, true, false, {}},
        {"a negative stamp is no stamp", "false", {}, "-5", false, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::Environment environment;
        environment.startup_surface = c.surface;
        environment.startup_trace = c.trace;
        environment.startup_request_qpc = c.request;
        const auto switches = first_surface_switches(environment);
        EXPECT_EQ(switches.disabled, c.disabled);
        EXPECT_EQ(switches.trace_records, c.records);
        EXPECT_EQ(switches.timing, c.timing);
        EXPECT_EQ(switches.request_qpc, c.request_qpc);
    }
}

TEST(WheelSettings, ARequestIsCollectedOnce) {
    for (const bool timed : {false, true}) {
        SCOPED_TRACE(timed);
        auto request = spawn_wheel_settings_reader(timed);
        auto first = collect_wheel_settings(request);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->mode, "parallel-request-worker");
        EXPECT_EQ(first->read.settings.scroll_lines, 3u);
        // The thread id is present only when timing was asked for.
        EXPECT_EQ(first->read.thread_id.has_value(), timed);
        // The second call on the same request returns an error at once; the settings have to be
        // kept from the first.
        const auto second = collect_wheel_settings(request);
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error().message().zh, "滚轮参数请求已被消费");
    }
    EXPECT_EQ(read_wheel_settings_now(false).mode, "synchronous-caller");
}

}  // namespace
}  // namespace brivanta::capture
