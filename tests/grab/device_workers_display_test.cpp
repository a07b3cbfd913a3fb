/*
 * Exercises the device worker warm-up and the freezes that consume it, mostly on a painted
 * two-monitor desktop. A warm-up leaves workers stored for the calling thread; a later freeze
 * takes them, copies the first device itself and hands the second to a worker. What happened
 * inside is read from trace records captured from stdout, while the pixels are compared with the
 * painted pattern. Tests that warm up without freezing have to take or reclaim the stored workers
 * themselves, so that none are left for the next test. Warm-up failures come in two kinds, a hard
 * error and a soft result that merely leaves the warm-up off.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <xcb/xcb.h>

#include "core/named_thread.hpp"
#include "cpu_envelope_checks.hpp"
#include "desktop_fixture.hpp"
#include "trace_records.hpp"
#include "grab/device_bitmaps.hpp"
#include "grab/device_workers.hpp"
#include "grab/gdi_freeze.hpp"

namespace brivanta::grab {
namespace {

using testing::is_cpu_envelope_of;
using testing::keys_of;
using testing::PaintedTwoMonitorDesktop;
using testing::phases_of;
using testing::records_of;

// A warm-up that finished: it neither failed nor was left off.
::testing::AssertionResult finished(const PrewarmResult& warmed) {
    // The error has to be looked at first: left_off lives in the success value, which does not
    // exist after a hard failure.
    if (!warmed) return ::testing::AssertionFailure() << "failed: " << warmed.error().message().zh;
    if (warmed->left_off) return ::testing::AssertionFailure() << "left off: " << warmed->left_off->message().zh;
    return ::testing::AssertionSuccess();
}

// Holds what one freeze printed and whether it succeeded. The helper returns a value, so it cannot
// use ASSERT macros; callers must assert ok themselves before they rely on the trace.
struct FreezeRun {
    std::string trace;
    bool ok = false;
};

// The switches of a process started with BRIVANTA_STARTUP_TRACE=1, and of one started with
// BRIVANTA_QA_DEVICE_BLACK_DDB_WARM=1.
const CaptureSwitches kTraced = capture_switches({.startup_trace = "1"});
const CaptureSwitches kSelfCheck = capture_switches({.device_black_ddb_warm = "1"});

// A device-shape freeze with tracing on; the screens must equal the painted pattern.
FreezeRun traced_device_freeze() {
    ::testing::internal::CaptureStdout();
    const auto freeze = freeze_desktop_gdi(kTraced);
    // Capturing ends before the first expectation, so that gtest's own failure text goes to the
    // real stdout and not into the trace.
    FreezeRun run{::testing::internal::GetCapturedStdout(), static_cast<bool>(freeze)};
    EXPECT_TRUE(freeze) << freeze.error().message().zh;
    if (!freeze) return run;
    // Correct pixels alone would not show which capture path produced them, so the shape is
    // checked too.
    EXPECT_EQ(freeze->shape, FreezeShape::DevicePerMonitor);
    for (const auto& screen : freeze->frozen.screens) {
        const auto& b = screen.bounds();
        // The casts rely on the painted desktop starting at (0, 0); a negative origin would wrap
        // to a huge position.
        EXPECT_TRUE(PaintedTwoMonitorDesktop::matches_pattern(screen.image().pixels, static_cast<std::uint32_t>(b.x),
                                                              static_cast<std::uint32_t>(b.y), b.width, b.height));
    }
    return run;
}

// Only kTwo matches the painted desktop. kLeft is short of one monitor, and kThree divides the
// same 1920 × 1080 area into three columns, so these two stand for a layout that changed after the
// warm-up.
const std::vector<core::DesktopRect> kLeft = {{0, 0, 960, 1080}};
const std::vector<core::DesktopRect> kTwo = {{0, 0, 960, 1080}, {960, 0, 960, 1080}};
const std::vector<core::DesktopRect> kThree = {{0, 0, 640, 1080}, {640, 0, 640, 1080}, {1280, 0, 640, 1080}};

// Expected worker counts after warming one layout and freezing the real two-monitor one. The first
// monitor never gets a worker, so available is the number of warmed monitors minus one, and the
// freeze needs exactly one. For kThree that is 3 - 1 = 2 available, 1 used, 0 fresh and 1 unused;
// for kLeft nothing is available and the one needed is started fresh.
struct WarmCase {
    const char* name;
    const std::vector<core::DesktopRect>* warmed;
    int available, used, fresh, unused;
};

class DeviceWorkersWarmUp : public ::testing::TestWithParam<WarmCase> {};

TEST_P(DeviceWorkersWarmUp, TheFreezeUsesWhatTheWarmUpPrecreated) {
    PaintedTwoMonitorDesktop desktop;
    // Warm-up and freeze run on the same thread here, so the workers need no handing over.
    ASSERT_TRUE(finished(spawn_device_ready_workers(*GetParam().warmed, kTraced)));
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
    // Both join times must be present because this kind of freeze joins its workers before it
    // returns, even those it did not use.
    EXPECT_TRUE(w["join_begin_qpc"].is_number() && w["join_end_qpc"].is_number());
    // The comparison is between vectors, so the order of the fields is pinned along with their
    // names. A field added to the record has to be added here at the same place.
    const std::vector<std::string> expected_keys = {
        "phase", "pid", "available_precreated_count", "precreated_worker_count", "fresh_worker_count",
        "unused_precreated_count", "precreated_worker_used", "prewarm_startup_ms", "dispatch_wall_ms",
        "main_capture_wall_ms", "result_wait_wall_ms", "join_wall_ms", "join_deferred_until_pending_finish",
        "join_begin_qpc", "join_end_qpc", "post_validate_wall_ms", "all_device_threads_joined",
        "request_device_names_and_rects_revalidated", "idle_device_dc_created", "idle_device_pixels_retained",
        "timing_scope"};
    EXPECT_EQ(keys_of(w), expected_keys);
}

// The case names become part of the gtest test names, which allow no spaces; hence the
// run-together words, unlike the names in plain tables.
INSTANTIATE_TEST_SUITE_P(Layouts, DeviceWorkersWarmUp,
                         ::testing::Values(WarmCase{"SameLayout", &kTwo, 1, 1, 0, 0},
                                           WarmCase{"OneMonitorWarmed", &kLeft, 0, 0, 1, 0},
                                           WarmCase{"AMonitorRemoved", &kThree, 2, 1, 0, 1}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(DeviceWorkersDisplay, EveryDeviceHasItsScreenRecordBeforeTheWorkersRecord) {
    PaintedTwoMonitorDesktop desktop;
    const auto run = traced_device_freeze();
    ASSERT_TRUE(run.ok);
    const auto screens = records_of(run.trace, "startup_gdi_device_screen");
    // The loop below indexes both the records and the devices, so a wrong count has to stop the
    // test here.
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
        // The clip is given by its edges and not by its size: the second monitor, 960 wide at x =
        // 960, yields 960, 0, 1920, 1080.
        EXPECT_EQ(s["dc_clip"], nlohmann::ordered_json::array({r.x, r.y, r.x + static_cast<std::int32_t>(r.width),
                                                               r.y + static_cast<std::int32_t>(r.height)}));
        EXPECT_EQ(s["device_caps"], nlohmann::ordered_json::array({r.width, r.height, 1, 32}));
        EXPECT_EQ(s["mapping"], "MM_TEXT; logical=physical-DCorigin-viewport+window");
        EXPECT_EQ(s["deselected_and_all_device_resources_deleted"], true);
    }
    // Records picked out by phase lose their order relative to other phases, so the raw text
    // positions are compared instead.
    const auto dispatch = run.trace.find("\"phase\":\"startup_gdi_device_dispatch\"");
    const auto first_screen = run.trace.find("\"phase\":\"startup_gdi_device_screen\"");
    const auto workers = run.trace.find("\"phase\":\"startup_gdi_device_workers\"");
    EXPECT_LT(dispatch, first_screen);
    EXPECT_LT(first_screen, workers);
    // A missing dispatch or screen record already fails the comparisons above, since npos is the
    // largest value. A missing workers record would satisfy them, so it needs this check of its
    // own.
    EXPECT_NE(workers, std::string::npos);
}

TEST(DeviceWorkersDisplay, WorkersMoveFromTheWarmUpThreadToTheFreezingThread) {
    PaintedTwoMonitorDesktop desktop;
    DeviceWorkers moved;
    std::thread warm([&moved] {
        // A failing ASSERT leaves only this lambda. The outer test goes on with an empty moved,
        // and the size check after the join then fails.
        ASSERT_TRUE(finished(prewarm_gdi_capture(kTraced)));
        moved = take_precreated_device_workers();
    });
    // The join must come before moved is read: it is what orders the write on the warm-up thread
    // before the reads here.
    warm.join();
    EXPECT_EQ(moved.size(), 1u);
    EXPECT_GE(moved.prewarm_startup_ms, 0.0);
    // Storing has to happen on the thread that will freeze, and before the freeze starts;
    // otherwise the freeze would start a fresh worker and the count below would be 0.
    store_precreated_device_workers(std::move(moved));
    const auto run = traced_device_freeze();
    const auto workers = records_of(run.trace, "startup_gdi_device_workers");
    ASSERT_EQ(workers.size(), 1u) << run.trace;
    EXPECT_EQ(workers[0]["precreated_worker_count"], 1);
    // Nothing is left on the freezing thread afterwards.
    EXPECT_EQ(take_precreated_device_workers().size(), 0u);
}

TEST(DeviceWorkersDisplay, TheDeferredDevicePathUsesTheWorkersAndJoinsThemAtTheReadBack) {
    PaintedTwoMonitorDesktop desktop;
    ASSERT_TRUE(finished(spawn_device_ready_workers(kTwo, kTraced)));
    // The freeze runs before capturing starts, so the trace below holds only what the read-back
    // prints. That is how the workers record proves that the join belongs to the read-back.
    auto freeze = freeze_desktop_through_ddbs(kTraced);
    ASSERT_TRUE(freeze) << freeze.error().message().zh;
    ::testing::internal::CaptureStdout();
    // The pending freeze is moved in and used up; the bitmap drops expected in the trace happen
    // inside this call.
    const auto frozen = read_back_deferred_freeze(std::move(*freeze));
    const std::string trace = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(frozen) << frozen.error().message().zh;
    for (const auto& screen : frozen->screens) {
        const auto& b = screen.bounds();
        EXPECT_TRUE(PaintedTwoMonitorDesktop::matches_pattern(screen.image().pixels, static_cast<std::uint32_t>(b.x),
                                                              static_cast<std::uint32_t>(b.y), b.width, b.height));
    }
    // The workers' record, one record per device, then the read-back's and the device bitmaps'
    // drops; nothing else holds the native cache, so its drop ends the read-back.
    EXPECT_EQ(phases_of(trace), (std::vector<std::string>{"startup_gdi_device_workers", "startup_gdi_device_ddb_screen",
                                                          "startup_gdi_device_ddb_screen", "startup_ddb_readback",
                                                          "startup_device_ddb_drop", "startup_device_ddb_drop",
                                                          "startup_bitmap_drop"}));
    const auto workers = records_of(trace, "startup_gdi_device_workers");
    ASSERT_EQ(workers.size(), 1u) << trace;
    EXPECT_EQ(workers[0]["precreated_worker_count"], 1);
    EXPECT_EQ(workers[0]["join_deferred_until_pending_finish"], true);
    EXPECT_EQ(workers[0]["all_device_threads_joined"], true);

    const auto screens = records_of(trace, "startup_gdi_device_ddb_screen");
    ASSERT_EQ(screens.size(), 2u);
    const std::vector<std::string> screen_keys = {
        "phase", "pid", "screen", "capture_strategy", "device_name", "physical_rect", "dc_origin", "source_origin",
        "device_dc_and_mapping_ms", "ddb_allocate_ms", "bitblt_ms", "gdi_flush_ms", "detach_and_device_dc_release_ms",
        "cpu_pixels_before_cache", "capture_dc_deleted", "original_deselected", "request_thread_timing",
        "cpu_observation_scope", "request_thread_timing_scope", "timing_scope"};
    const std::vector<std::string> timing_keys = {
        "thread_id", "precreated_worker", "dispatch_qpc", "worker_receive_qpc", "capture_enter_qpc", "dpi_begin_qpc",
        "dpi_end_qpc", "capture_return_qpc", "idle_dpi_restore_begin_qpc", "idle_dpi_restore_end_qpc",
        "bitblt_cpu_envelope", "flush_cpu_envelope"};
    for (std::size_t i = 0; i < screens.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& s = screens[i];
        EXPECT_EQ(keys_of(s), screen_keys);
        EXPECT_EQ(s["screen"], i);
        EXPECT_EQ(s["capture_strategy"], "device-ddb-deferred-readback");
        EXPECT_EQ(s["physical_rect"], nlohmann::ordered_json::array({kTwo[i].x, kTwo[i].y, kTwo[i].width, kTwo[i].height}));
        // The y origin can be a literal 0 because both monitors start at the top of the desktop; x
        // is 0 for the first and 960 for the second.
        EXPECT_EQ(s["source_origin"], nlohmann::ordered_json::array({kTwo[i].x, 0}));
        const auto& t = s["request_thread_timing"];
        ASSERT_TRUE(t.is_object());
        EXPECT_EQ(keys_of(t), timing_keys);
        // Neighbouring steps may read the same tick, so the order is checked with less-or-equal.
        EXPECT_LE(t["capture_enter_qpc"].get<std::int64_t>(), t["dpi_end_qpc"].get<std::int64_t>());
        EXPECT_LE(t["dpi_end_qpc"].get<std::int64_t>(), t["capture_return_qpc"].get<std::int64_t>());
        for (const char* key : {"bitblt_cpu_envelope", "flush_cpu_envelope"}) {
            // Each CPU envelope is checked against the thread id in the same record, which ties
            // the copy and the flush to the thread that is said to have made them.
            EXPECT_TRUE(is_cpu_envelope_of(t[key], t["thread_id"].get<std::int64_t>())) << key;
        }
    }
    // Device 0 is copied on the dispatching thread; device 1 went to the pre-created worker.
    const auto& main_timing = screens[0]["request_thread_timing"];
    const auto& worker_timing = screens[1]["request_thread_timing"];
    EXPECT_EQ(main_timing["precreated_worker"], false);
    // The dispatching thread hands nothing over for its own device, so there is no send or receive
    // time and both are null rather than zero.
    EXPECT_TRUE(main_timing["dispatch_qpc"].is_null() && main_timing["worker_receive_qpc"].is_null());
    EXPECT_EQ(worker_timing["precreated_worker"], true);
    EXPECT_NE(worker_timing["thread_id"], main_timing["thread_id"]);
    // Together with the next line this follows the request across threads: sent by the dispatcher,
    // received by the worker, then captured.
    EXPECT_LE(worker_timing["dispatch_qpc"].get<std::int64_t>(), worker_timing["worker_receive_qpc"].get<std::int64_t>());
    EXPECT_LE(worker_timing["worker_receive_qpc"].get<std::int64_t>(), worker_timing["capture_enter_qpc"].get<std::int64_t>());

    const auto readbacks = records_of(trace, "startup_ddb_readback");
    ASSERT_EQ(readbacks.size(), 1u);
    const auto& r = readbacks[0];
    EXPECT_EQ(keys_of(r),
              (std::vector<std::string>{
                  "phase", "pid", "capture_id", "original_capture_bitmap_id", "original_capture_bitmap_ids",
                  "native_cache_bitmap_id", "bounds", "source_bytes", "planes_count", "fixture", "screen_capture_calls",
                  "native_cache_independent", "capture_dc_deleted", "screen_dc_released", "original_deselected",
                  "readback_start_qpc", "readback_finish_qpc", "cpu_finish_qpc", "readback_ms",
                  "readback_before_native_surface", "capture_ms", "native_cache_copy_ms", "native_cache_clear_ms",
                  "native_cache_gap_plan_ms", "native_cache_clear_scope", "native_cache_clear_rectangles",
                  "native_cache_clear_pixels", "native_cache_clear_screen_pixels", "top_down", "alpha_normalized",
                  "desktop_recaptured", "requested_capture_strategy", "capture_strategy",
                  "bitmap_bytes_are_bgra_equivalent_not_gpu_allocation", "timing_scope"}));
    EXPECT_TRUE(r["capture_id"].is_string());
    ASSERT_EQ(r["original_capture_bitmap_ids"].size(), 2u);
    // The single id repeats the first entry of the list. The cache must carry a different id, as
    // it is a bitmap of its own and not one of the captures.
    EXPECT_EQ(r["original_capture_bitmap_id"], r["original_capture_bitmap_ids"][0]);
    EXPECT_NE(r["native_cache_bitmap_id"], r["original_capture_bitmap_ids"][0]);
    EXPECT_EQ(r["bounds"], nlohmann::ordered_json::array({0, 0, 1920, 1080}));
    // Four bytes per pixel over the whole union, 1920 × 1080 × 4 = 8,294,400. The monitors tile
    // the union, so counting per monitor gives the same number.
    EXPECT_EQ(r["source_bytes"], 1920 * 1080 * 4);
    EXPECT_EQ(r["planes_count"], 2);
    EXPECT_EQ(r["fixture"], false);
    // One screen copy per device, made during the freeze; the read-back works from those bitmaps
    // and does not copy the desktop again.
    EXPECT_EQ(r["screen_capture_calls"], 2);
    EXPECT_EQ(r["readback_before_native_surface"], false);
    // Two monitors side by side leave no gap to paint.
    EXPECT_EQ(r["native_cache_clear_scope"], "monitor-union-gaps-only");
    EXPECT_EQ(r["native_cache_clear_rectangles"], 0);
    EXPECT_EQ(r["native_cache_clear_pixels"], 0);
    // The requested strategy and the one actually used are separate fields: auto was asked for,
    // and the device path was taken.
    EXPECT_EQ(r["requested_capture_strategy"], "auto");
    EXPECT_EQ(r["capture_strategy"], "device-ddb-deferred-readback");
    EXPECT_EQ(r["cpu_finish_qpc"], r["readback_finish_qpc"]);
}

TEST(DeviceWorkersDisplay, AWorkerThatCannotPrepareInTimeIsAHardWarmUpFailure) {
    PaintedTwoMonitorDesktop desktop;
    // While another client holds the server, the worker's first request cannot be answered.
    xcb_connection_t* holder = xcb_connect(nullptr, nullptr);
    xcb_grab_server(holder);
    // xcb only buffers the grab. Waiting for the reply to a later request sends it and proves that
    // the server has already processed it, so the warm-up cannot slip in first. The reply is heap
    // memory owned by the caller, hence the free.
    std::free(xcb_get_input_focus_reply(holder, xcb_get_input_focus(holder), nullptr));
    std::atomic<bool> released{false};
    std::thread release([holder, &released] {
        // The hold must outlast the warm-up's own wait for its worker; with a shorter one the
        // worker would get its answer and the warm-up would succeed.
        std::this_thread::sleep_for(std::chrono::seconds(6));
        // Set before the server is let go. If the warm-up could only finish because of the
        // release, the flag would already read true and the test would notice.
        released = true;
        xcb_ungrab_server(holder);
        // The ungrab is buffered like any other request, so without the flush the server could
        // stay held.
        xcb_flush(holder);
    });
    const auto warmed = spawn_device_ready_workers(kTwo, CaptureSwitches{});
    // The warm-up ends while the worker is still stuck: it is left behind, not joined.
    const bool ended_while_stuck = !released;
    // Joined before any ASSERT can return, because destroying a joinable std::thread terminates
    // the process. It also has to precede the disconnect, as the thread still uses the connection.
    release.join();
    xcb_disconnect(holder);
    ASSERT_FALSE(warmed) << "a hard failure is an error";
    EXPECT_TRUE(ended_while_stuck);
    // The text names both the timeout and the fact that the thread is no longer waited for, so a
    // caller can tell this from a worker that ended with an error.
    EXPECT_EQ(warmed.error().message().zh,
              "预建显示设备线程未确认暖身与清理完成：timed out waiting on channel；线程未结束，已不再等待");
    EXPECT_EQ(take_precreated_device_workers().size(), 0u);
}

TEST(DeviceWorkersDisplay, AnInvalidMonitorIsASoftWarmUpFailure) {
    // The layout is planned as the device-bitmap freeze plans it: an empty monitor is not inside the union.
    const auto warmed = spawn_device_ready_workers({{0, 0, 960, 1080}, {960, 0, 0, 1080}}, CaptureSwitches{});
    ASSERT_TRUE(warmed) << "a soft failure leaves the warm-up off";
    ASSERT_TRUE(warmed->left_off);
    EXPECT_EQ(warmed->left_off->message().zh, "DDB 显示器局部边界不符");
}

TEST(DeviceWorkersDisplay, TheBlackBitmapSelfCheckProvesEveryDeviceBeforeItsWorkerIsReady) {
    PaintedTwoMonitorDesktop desktop;
    ::testing::internal::CaptureStdout();
    const auto warmed = spawn_device_ready_workers(kTwo, kSelfCheck);
    const std::string trace = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(finished(warmed));
    const auto checks = records_of(trace, "device_black_ddb_warm");
    ASSERT_EQ(checks.size(), 2u) << trace;
    const auto devices = enumerate_display_devices();
    ASSERT_TRUE(devices);
    // Position decides the role: the first device is checked by the calling thread as main, the
    // next by its worker as secondary.
    const char* roles[] = {"main", "secondary"};
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const auto& c = checks[i];
        const auto& r = kTwo[i];
        EXPECT_EQ(keys_of(c), (std::vector<std::string>{"phase", "status", "pid", "tid", "role", "device_name", "rect",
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
    // No freeze consumes the worker here, so it is joined by hand while the painted desktop still
    // exists.
    reclaim_device_worker();
}

TEST(DeviceWorkersDisplay, WithOneMonitorTheWarmUpStillProvesItsDeviceButStartsNoWorker) {
    const auto devices = enumerate_display_devices();
    ASSERT_TRUE(devices);
    // Without the painted desktop the test display must show exactly one device. On any other
    // setup the test stops here, as its expectations would not apply.
    ASSERT_EQ(devices->size(), 1u);
    ::testing::internal::CaptureStdout();
    const auto warmed = prewarm_gdi_capture(kSelfCheck);
    const std::string trace = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(finished(warmed));
    const auto checks = records_of(trace, "device_black_ddb_warm");
    ASSERT_EQ(checks.size(), 1u) << trace;
    EXPECT_EQ(checks[0]["role"], "main");
    EXPECT_EQ(checks[0]["device_name"], devices->front().name);
    // The only device is handled by the calling thread, so a successful warm-up leaves nothing to
    // take.
    EXPECT_EQ(take_precreated_device_workers().size(), 0u);
}

TEST(DeviceWorkersDisplay, TheSelfCheckRefusesMonitorsThatAreNotTheDevices) {
    PaintedTwoMonitorDesktop desktop;
    // The same two rectangles in the other order. Together with one monitor too few and one too
    // many, this shows that the layout must match the devices in count and in order.
    const std::vector<core::DesktopRect> swapped = {kTwo[1], kTwo[0]};
    for (const auto* monitors : {&kLeft, &kThree, &swapped}) {
        ::testing::internal::CaptureStdout();
        const auto warmed = spawn_device_ready_workers(*monitors, kSelfCheck);
        // Empty output means the layout was refused before any device check reported, including
        // for kLeft, whose only rectangle does match the first device.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        ASSERT_TRUE(warmed) << "a soft failure leaves the warm-up off";
        ASSERT_TRUE(warmed->left_off);
        EXPECT_EQ(warmed->left_off->message().zh, "纯黑 DDB 暖身的枚举顺序/物理布局与原预热布局不符");
        EXPECT_EQ(take_precreated_device_workers().size(), 0u);
    }
}

TEST(DeviceWorkersDisplay, UnusedWorkersEndWhenReclaimed) {
    PaintedTwoMonitorDesktop desktop;
    // Three monitors give two workers although the desktop has two devices; without the self-check
    // the warm-up does not compare its layout with them.
    ASSERT_TRUE(finished(spawn_device_ready_workers(kThree, CaptureSwitches{})));
    auto workers = take_precreated_device_workers();
    ASSERT_EQ(workers.size(), 2u);
    // Taking the workers to count them emptied the store, so they have to be put back for the
    // reclaim to find them.
    store_precreated_device_workers(std::move(workers));
    reclaim_device_worker();  // returns only once both threads have been joined
    EXPECT_EQ(take_precreated_device_workers().size(), 0u);
}

}  // namespace
}  // namespace brivanta::grab
