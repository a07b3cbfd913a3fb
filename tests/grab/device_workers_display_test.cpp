#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <xcb/xcb.h>

#include "core/named_thread.hpp"
#include "desktop_fixture.hpp"
#include "grab/device_bitmaps.hpp"
#include "grab/device_workers.hpp"
#include "grab/gdi_freeze.hpp"

namespace brivanta::grab {
namespace {

using testing::PaintedTwoMonitorDesktop;

std::vector<nlohmann::ordered_json> records_of(const std::string& trace, const std::string& phase) {
    std::vector<nlohmann::ordered_json> found;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        auto record = nlohmann::ordered_json::parse(line, nullptr, false);
        if (!record.is_discarded() && record.value("phase", "") == phase) found.push_back(std::move(record));
    }
    return found;
}

struct FreezeRun {
    std::string trace;
    bool ok = false;
};

// A device-shape freeze with tracing on; the screens must equal the painted pattern.
FreezeRun traced_device_freeze() {
    ::testing::internal::CaptureStdout();
    const auto freeze = freeze_desktop_gdi();
    FreezeRun run{::testing::internal::GetCapturedStdout(), static_cast<bool>(freeze)};
    EXPECT_TRUE(freeze) << freeze.error().message().zh;
    if (!freeze) return run;
    EXPECT_EQ(freeze->shape, FreezeShape::DevicePerMonitor);
    for (const auto& screen : freeze->frozen.screens) {
        const auto& b = screen.bounds();
        EXPECT_TRUE(PaintedTwoMonitorDesktop::matches_pattern(screen.image().pixels, static_cast<std::uint32_t>(b.x),
                                                              static_cast<std::uint32_t>(b.y), b.width, b.height));
    }
    return run;
}

const std::vector<ScreenRect> kLeft = {{0, 0, 960, 1080}};
const std::vector<ScreenRect> kTwo = {{0, 0, 960, 1080}, {960, 0, 960, 1080}};
const std::vector<ScreenRect> kThree = {{0, 0, 640, 1080}, {640, 0, 640, 1080}, {1280, 0, 640, 1080}};

struct WarmCase {
    const char* name;
    const std::vector<ScreenRect>* warmed;
    int available, used, fresh, unused;
};

class DeviceWorkersWarmUp : public ::testing::TestWithParam<WarmCase> {};

TEST_P(DeviceWorkersWarmUp, TheFreezeUsesWhatTheWarmUpPrecreated) {
    ::setenv("BRIVANTA_STARTUP_TRACE", "1", 1);
    PaintedTwoMonitorDesktop desktop;
    ASSERT_TRUE(spawn_device_ready_workers(*GetParam().warmed));
    const auto run = traced_device_freeze();
    ASSERT_TRUE(run.ok);
    const auto workers = records_of(run.trace, "startup_gdi_device_workers");
    ASSERT_EQ(workers.size(), 1u) << run.trace;
    const auto& w = workers[0];
    EXPECT_EQ(w["available_precreated_count"], GetParam().available);
    EXPECT_EQ(w["precreated_worker_count"], GetParam().used);
    EXPECT_EQ(w["fresh_worker_count"], GetParam().fresh);
    EXPECT_EQ(w["unused_precreated_count"], GetParam().unused);
    EXPECT_EQ(w["precreated_worker_used"], GetParam().used != 0);
    EXPECT_EQ(w["all_device_threads_joined"], true);
    EXPECT_TRUE(w["join_begin_qpc"].is_number() && w["join_end_qpc"].is_number());
    std::vector<std::string> keys;
    for (const auto& item : w.items()) keys.push_back(item.key());
    const std::vector<std::string> expected_keys = {
        "phase", "pid", "available_precreated_count", "precreated_worker_count", "fresh_worker_count",
        "unused_precreated_count", "precreated_worker_used", "prewarm_startup_ms", "dispatch_wall_ms",
        "main_capture_wall_ms", "result_wait_wall_ms", "join_wall_ms", "join_deferred_until_pending_finish",
        "join_begin_qpc", "join_end_qpc", "post_validate_wall_ms", "all_device_threads_joined",
        "request_device_names_and_rects_revalidated", "idle_device_dc_created", "idle_device_pixels_retained",
        "timing_scope"};
    EXPECT_EQ(keys, expected_keys);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DeviceWorkersWarmUp,
                         ::testing::Values(WarmCase{"SameLayout", &kTwo, 1, 1, 0, 0},
                                           WarmCase{"OneMonitorWarmed", &kLeft, 0, 0, 1, 0},
                                           WarmCase{"AMonitorRemoved", &kThree, 2, 1, 0, 1}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(DeviceWorkersDisplay, EveryDeviceHasItsScreenRecordBeforeTheWorkersRecord) {
    ::setenv("BRIVANTA_STARTUP_TRACE", "1", 1);
    PaintedTwoMonitorDesktop desktop;
    const auto run = traced_device_freeze();
    ASSERT_TRUE(run.ok);
    const auto screens = records_of(run.trace, "startup_gdi_device_screen");
    ASSERT_EQ(screens.size(), 2u) << run.trace;
    const auto devices = enumerate_display_devices();
    ASSERT_TRUE(devices);
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const auto& s = screens[i];
        const auto& r = (*devices)[i].rect;
        EXPECT_EQ(s["screen"], i);
        EXPECT_EQ(s["capture_strategy"], "device-per-monitor-bitblt");
        EXPECT_EQ(s["device_name"], (*devices)[i].name);
        EXPECT_EQ(s["physical_rect"], nlohmann::ordered_json::array({r.x, r.y, r.width, r.height}));
        EXPECT_EQ(s["source_origin"], nlohmann::ordered_json::array({r.x, r.y}));
        EXPECT_EQ(s["dc_clip"], nlohmann::ordered_json::array({r.x, r.y, r.x + static_cast<std::int32_t>(r.width),
                                                               r.y + static_cast<std::int32_t>(r.height)}));
        EXPECT_EQ(s["device_caps"], nlohmann::ordered_json::array({r.width, r.height, 1, 32}));
        EXPECT_EQ(s["mapping"], "MM_TEXT; logical=physical-DCorigin-viewport+window");
        EXPECT_EQ(s["deselected_and_all_device_resources_deleted"], true);
    }
    const auto dispatch = run.trace.find("\"phase\":\"startup_gdi_device_dispatch\"");
    const auto first_screen = run.trace.find("\"phase\":\"startup_gdi_device_screen\"");
    const auto workers = run.trace.find("\"phase\":\"startup_gdi_device_workers\"");
    EXPECT_LT(dispatch, first_screen);
    EXPECT_LT(first_screen, workers);
    EXPECT_NE(workers, std::string::npos);
}

TEST(DeviceWorkersDisplay, WorkersMoveFromTheWarmUpThreadToTheFreezingThread) {
    ::setenv("BRIVANTA_STARTUP_TRACE", "1", 1);
    PaintedTwoMonitorDesktop desktop;
    DeviceWorkers moved;
    std::thread warm([&moved] {
        ASSERT_TRUE(prewarm_gdi_capture());
        moved = take_precreated_device_workers();
    });
    warm.join();
    EXPECT_EQ(moved.size(), 1u);
    EXPECT_GE(moved.prewarm_startup_ms, 0.0);
    store_precreated_device_workers(std::move(moved));
    const auto run = traced_device_freeze();
    const auto workers = records_of(run.trace, "startup_gdi_device_workers");
    ASSERT_EQ(workers.size(), 1u) << run.trace;
    EXPECT_EQ(workers[0]["precreated_worker_count"], 1);
    // Nothing is left on the freezing thread afterwards.
    EXPECT_EQ(take_precreated_device_workers().size(), 0u);
}

TEST(DeviceWorkersDisplay, TheDeferredDevicePathUsesTheWorkersAndJoinsThemAtTheReadBack) {
    ::setenv("BRIVANTA_STARTUP_TRACE", "1", 1);
    PaintedTwoMonitorDesktop desktop;
    ASSERT_TRUE(spawn_device_ready_workers(kTwo));
    auto freeze = freeze_desktop_through_ddbs();
    ASSERT_TRUE(freeze) << freeze.error().message().zh;
    ::testing::internal::CaptureStdout();
    const auto frozen = read_back_deferred_freeze(std::move(*freeze));
    const std::string trace = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(frozen) << frozen.error().message().zh;
    for (const auto& screen : frozen->screens) {
        const auto& b = screen.bounds();
        EXPECT_TRUE(PaintedTwoMonitorDesktop::matches_pattern(screen.image().pixels, static_cast<std::uint32_t>(b.x),
                                                              static_cast<std::uint32_t>(b.y), b.width, b.height));
    }
    const auto workers = records_of(trace, "startup_gdi_device_workers");
    ASSERT_EQ(workers.size(), 1u) << trace;
    EXPECT_EQ(workers[0]["precreated_worker_count"], 1);
    EXPECT_EQ(workers[0]["join_deferred_until_pending_finish"], true);
    EXPECT_EQ(workers[0]["all_device_threads_joined"], true);
}

TEST(DeviceWorkersDisplay, AWorkerThatCannotPrepareInTimeIsAHardWarmUpFailure) {
    PaintedTwoMonitorDesktop desktop;
    // While another client holds the server, the worker's first request cannot be answered.
    xcb_connection_t* holder = xcb_connect(nullptr, nullptr);
    xcb_grab_server(holder);
    std::free(xcb_get_input_focus_reply(holder, xcb_get_input_focus(holder), nullptr));
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::seconds(6));
        xcb_ungrab_server(holder);
        xcb_flush(holder);
    });
    const auto warmed = spawn_device_ready_workers(kTwo);
    release.join();
    xcb_disconnect(holder);
    ASSERT_FALSE(warmed);
    EXPECT_TRUE(warmed.error().hard);
    EXPECT_EQ(warmed.error().error.message().zh, "预建显示设备线程未确认暖身与清理完成：timed out waiting on channel");
    EXPECT_EQ(take_precreated_device_workers().size(), 0u);
}

TEST(DeviceWorkersDisplay, AnInvalidMonitorIsASoftWarmUpFailure) {
    const auto warmed = spawn_device_ready_workers({{0, 0, 960, 1080}, {960, 0, 0, 1080}});
    ASSERT_FALSE(warmed);
    EXPECT_FALSE(warmed.error().hard);
    EXPECT_EQ(warmed.error().error.message().zh, "冻结屏幕尺寸无效或超过像素上限");
}

TEST(DeviceWorkersDisplay, TheBlackBitmapSelfCheckProvesEveryDeviceBeforeItsWorkerIsReady) {
    ::setenv("BRIVANTA_QA_DEVICE_BLACK_DDB_WARM", "1", 1);
    PaintedTwoMonitorDesktop desktop;
    ::testing::internal::CaptureStdout();
    const auto warmed = spawn_device_ready_workers(kTwo);
    const std::string trace = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(warmed) << warmed.error().error.message().zh;
    const auto checks = records_of(trace, "device_black_ddb_warm");
    ASSERT_EQ(checks.size(), 2u) << trace;
    const auto devices = enumerate_display_devices();
    ASSERT_TRUE(devices);
    const char* roles[] = {"main", "secondary"};
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const auto& c = checks[i];
        const auto& r = kTwo[i];
        std::vector<std::string> keys;
        for (const auto& item : c.items()) keys.push_back(item.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"phase", "status", "pid", "tid", "role", "device_name", "rect",
                                                  "elapsed_ms", "all_resources_released", "released_scope", "oracle",
                                                  "desktop_source_used", "desktop_capture_warm_proven"}));
        EXPECT_EQ(c["status"], "completed");
        EXPECT_EQ(c["role"], roles[i]);
        EXPECT_EQ(c["device_name"], (*devices)[i].name);
        EXPECT_EQ(c["rect"], nlohmann::ordered_json::array({r.x, r.y, r.width, r.height}));
        EXPECT_EQ(c["desktop_source_used"], false);
    }
    // The second check ran on the worker's thread, not the calling one.
    EXPECT_NE(checks[0]["tid"], checks[1]["tid"]);
    reclaim_device_worker();
    ::unsetenv("BRIVANTA_QA_DEVICE_BLACK_DDB_WARM");
}

TEST(DeviceWorkersDisplay, TheSelfCheckRefusesMonitorsThatAreNotTheDevices) {
    ::setenv("BRIVANTA_QA_DEVICE_BLACK_DDB_WARM", "1", 1);
    PaintedTwoMonitorDesktop desktop;
    const std::vector<ScreenRect> swapped = {kTwo[1], kTwo[0]};
    for (const auto* monitors : {&kLeft, &kThree, &swapped}) {
        ::testing::internal::CaptureStdout();
        const auto warmed = spawn_device_ready_workers(*monitors);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        ASSERT_FALSE(warmed);
        EXPECT_FALSE(warmed.error().hard);
        EXPECT_EQ(warmed.error().error.message().zh, "纯黑 DDB 暖身的枚举顺序/物理布局与原预热布局不符");
        EXPECT_EQ(take_precreated_device_workers().size(), 0u);
    }
    ::unsetenv("BRIVANTA_QA_DEVICE_BLACK_DDB_WARM");
}

TEST(DeviceWorkersDisplay, UnusedWorkersEndWhenReclaimed) {
    PaintedTwoMonitorDesktop desktop;
    ASSERT_TRUE(spawn_device_ready_workers(kThree));
    auto workers = take_precreated_device_workers();
    ASSERT_EQ(workers.size(), 2u);
    store_precreated_device_workers(std::move(workers));
    reclaim_device_worker();  // returns only once both threads have been joined
    EXPECT_EQ(take_precreated_device_workers().size(), 0u);
}

}  // namespace
}  // namespace brivanta::grab
