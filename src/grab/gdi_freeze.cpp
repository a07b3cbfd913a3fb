/*
 * Freezes all monitors into one `FrozenScreens`, choosing among four ways of copying.
 * `freeze_desktop_gdi` lists the monitors, checks the size limits, reads the cursor, and then
 * picks a shape from the monitor count, the requested strategy and how tightly the screens fill
 * their bounding rectangle. Whichever way is taken, the screens come back in monitor order, which
 * `build_frozen_screens` needs for its cursor index. A failed copy ends the freeze; no other shape
 * is tried in its place. Timings gather in a `TraceFacts` along the way and are written only once
 * the frozen result exists.
 */
#include "grab/gdi_freeze.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>

#include "core/named_thread.hpp"
#include "core/time.hpp"
#include "grab/device_workers.hpp"
#include "grab/startup_trace.hpp"
#include "platform/screen_grab.hpp"
#include "platform/window_system.hpp"
#include "grab/capture_error.hpp"
#include "grab/screen_layout.hpp"

namespace brivanta::grab {

using core::Error;

namespace {

constexpr std::uint32_t kMaxDesktopSide = 16384;
constexpr std::uint64_t kMaxTotalBytes = 268'435'456;

double ms_since(std::int64_t start) { return core::qpc_elapsed_ms(start, core::qpc_now()); }

// Runs `capture_screen_rect` for screens 1..n-1 on named threads while the calling thread copies
// screen 0; every thread uses its own display connection. Results stay in screen order.
Result<std::vector<ScreenCapture>> capture_screens_parallel(const std::vector<core::DesktopRect>& rects) {
    if (rects.empty()) return plain_capture_error("没有可冻结的屏幕");
    // Sized up front and not resized afterwards, so each thread can write its own slot without a
    // lock. A slot still empty after the joins means that no copy stored a result there.
    std::vector<std::optional<Result<ScreenCapture>>> results(rects.size());
    CaptureErrorSlot errors;
    std::vector<core::NamedThread> workers;
    for (std::size_t i = 1; i < rects.size(); ++i) {
        try {
            // `i` is captured by value because the loop changes it. The two references stay valid
            // because the workers are joined before this function returns.
            workers.emplace_back(fmt::format("brivanta-gdi-{}", i), [&results, &rects, i](core::CancelToken) -> Result<void> {
                results[i] = capture_screen_rect(rects[i]);
                return core::ok();
            });
        } catch (const std::system_error&) {
            // Stops launching, but the workers already started still run and are joined below. The
            // screens without a worker leave empty slots that add errors later; the slot keeps the
            // earlier of two errors of equal rank, so the launch failure is the one reported.
            errors.record(plain_capture_error("冻结屏幕工作线程启动失败"));
            break;
        }
    }
    results[0] = capture_screen_rect(rects[0]);
    // The joins must come before `results` is read: they end the workers' writes and make them
    // visible to this thread.
    for (auto& worker : workers) worker.join();
    std::vector<ScreenCapture> captures;
    // Goes through all the slots instead of stopping at the first failure, so a final error on a
    // later screen can still displace a retryable one from an earlier screen. `captures` may come
    // out short then, but it is dropped in favour of the error.
    for (auto& result : results) {
        if (!result) {
            errors.record(plain_capture_error("冻结屏幕工作线程意外终止"));
        } else if (!*result) {
            errors.record(result->error());
        } else {
            captures.push_back(std::move(**result));
        }
    }
    if (errors.error()) return *errors.error();
    return captures;
}

struct CompactCapture {
    std::vector<FrozenDesktop> screens;
    ScreenTiming timing;
};

// One copy of the bounding rectangle, split into screens; pixels between screens are never part
// of any screen image.
Result<CompactCapture> capture_compact_desktop(const std::vector<core::DesktopRect>& rects, const core::DesktopRect& bounds) {
    CompactCapture result;
    result.timing.width = bounds.width;
    result.timing.height = bounds.height;
    // All the plans are made before memory is reserved or the display is asked for anything, so a
    // screen that does not lie within the bounds fails early.
    std::vector<ScreenSplitPlan> plans;
    for (const auto& rect : rects) {
        BRIVANTA_TRY(auto plan, plan_screen_split(bounds, rect));
        plans.push_back(plan);
    }
    auto start = core::qpc_now();
    // `buffers[i]` belongs to `plans[i]` and `rects[i]`. Reserving them before the snapshot keeps
    // allocation out of the copy's timing and lets a lack of memory show before the display does
    // any work.
    std::vector<std::vector<std::uint8_t>> buffers;
    for (const auto& plan : plans) {
        BRIVANTA_TRY(auto pixels, reserve_frozen_pixels(plan.target_len));
        buffers.push_back(std::move(pixels));
    }
    result.timing.pixel_allocate_ms = ms_since(start);
    start = core::qpc_now();
    BRIVANTA_TRY(auto snapshot, platform::snapshot_screen_rect(physical_rect(bounds)));
    result.timing.bitblt_ms = ms_since(start);
    start = core::qpc_now();
    // Every plan was made from these same bounds, so this length equals each plan's `source_len`,
    // which `copy_screen_split` insists on.
    const std::span<const std::uint8_t> source(snapshot->data(), std::size_t{bounds.width} * bounds.height * 4);
    for (std::size_t i = 0; i < plans.size(); ++i) {
        BRIVANTA_TRY_VOID(copy_screen_split(plans[i], source, buffers[i]));
        // The buffer is moved only after the split has filled it and set its alpha to 255, and it
        // is not used again.
        BRIVANTA_TRY(auto screen, FrozenDesktop::create(rects[i], std::move(buffers[i])));
        result.screens.push_back(std::move(screen));
    }
    result.timing.pixel_copy_alpha_ms = ms_since(start);
    start = core::qpc_now();
    // Released here rather than at the end of the scope, so that the cost can be measured as
    // `resource_drop_ms`.
    snapshot.reset();
    result.timing.resource_drop_ms = ms_since(start);
    return result;
}

// Returns a fragment without braces or a trailing comma, to be placed between other fields of a
// JSON object.
std::string timing_fields(const ScreenTiming& t) {
    return fmt::format("\"pixel_allocate_ms\":{:.3f},\"dib_allocate_ms\":{:.3f},\"bitblt_ms\":{:.3f},"
                       "\"gdi_flush_ms\":{:.3f},\"pixel_copy_alpha_ms\":{:.3f}",
                       t.pixel_allocate_ms, t.dib_allocate_ms, t.bitblt_ms, t.gdi_flush_ms, t.pixel_copy_alpha_ms);
}

// What gets filled depends on the shape: `screen_timings` for single and parallel copies,
// `desktop_timing` for the one virtual copy, and the device fields for one copy per device.
// `write_trace` prints detail lines only for the parts that are present.
struct TraceFacts {
    FreezeShape shape;
    RequestedStrategy requested;
    std::int64_t begin_qpc = 0;
    std::int64_t end_qpc = 0;
    std::size_t screens = 0;
    std::vector<ScreenTiming> screen_timings;
    std::optional<ScreenTiming> desktop_timing;
    std::uint64_t surface_bytes = 0, screen_bytes = 0;
    double monitor_devices_ms = 0, capture_devices_parallel_ms = 0;
    std::vector<DeviceScreenTrace> device_traces;
    DeviceDispatchStats device_stats;
};

void write_trace(const TraceFacts& facts) {
    const auto pid = static_cast<std::int64_t>(::getpid());
    const char* shape = freeze_shape_name(facts.shape);
    nlohmann::ordered_json interval;
    interval["phase"] = "startup_gdi_freeze_interval";
    interval["pid"] = pid;
    interval["capture_strategy"] = shape;
    // Written as strings because a JSON reader that keeps numbers as doubles is exact only up to
    // 2^53, and these are 64-bit counts.
    interval["begin_qpc"] = std::to_string(facts.begin_qpc);
    interval["end_qpc"] = std::to_string(facts.end_qpc);
    interval["all_screen_pixels_frozen_before_interval_end"] = true;
    interval["timing_scope"] =
        "capture and CPU-plane preparation, including device enumeration and final device revalidation; "
        "excludes initial monitor_rects and trace I/O";
    emit_startup_trace_line(interval);
    emit_startup_trace_text(fmt::format(
        "{{\"phase\":\"startup_gdi_strategy\",\"pid\":{},\"capture_strategy\":\"{}\",\"requested_capture_strategy\":"
        "\"{}\",\"screens\":{},\"compact_diagnostic_requested\":{}}}",
        pid, shape, requested_strategy_name(facts.requested), facts.screens,
        facts.requested == RequestedStrategy::Compact ? "true" : "false"));
    if (facts.shape == FreezeShape::DevicePerMonitor) {
        nlohmann::ordered_json dispatch;
        dispatch["phase"] = "startup_gdi_device_dispatch";
        dispatch["pid"] = pid;
        dispatch["monitor_devices_ms"] = facts.monitor_devices_ms;
        dispatch["primed_discard_ms"] = 0.0;
        dispatch["capture_devices_parallel_ms"] = facts.capture_devices_parallel_ms;
        dispatch["timing_scope"] =
            "disjoint wall stages; parallel capture includes device stages, thread launch/join and final device "
            "revalidation; do not sum with per-screen timings";
        emit_startup_trace_line(dispatch);
        for (std::size_t i = 0; i < facts.device_traces.size(); ++i) emit_device_screen_trace(facts.device_traces[i], i);
        emit_device_workers_trace(facts.device_stats);
    }
    if (facts.desktop_timing) {
        const auto& t = *facts.desktop_timing;
        emit_startup_trace_text(fmt::format(
            "{{\"phase\":\"startup_gdi_desktop\",\"pid\":{},\"capture_strategy\":\"one-virtual-bitblt\",\"screens\":{},"
            "\"width\":{},\"height\":{},\"surface_bytes\":{},\"screen_bytes\":{},{},\"resource_drop_ms\":{:.3f}}}",
            pid, facts.screens, t.width, t.height, facts.surface_bytes, facts.screen_bytes, timing_fields(t),
            t.resource_drop_ms));
    }
    for (std::size_t i = 0; i < facts.screen_timings.size(); ++i) {
        const auto& t = facts.screen_timings[i];
        emit_startup_trace_text(fmt::format(
            "{{\"phase\":\"startup_gdi_screen\",\"pid\":{},\"capture_strategy\":\"per-monitor-bitblt\",\"screen\":{},"
            "\"width\":{},\"height\":{},{},\"pixel_copy_ms\":null,\"pixel_alpha_ms\":null,\"resource_drop_ms\":{:.3f}}}",
            pid, i, t.width, t.height, timing_fields(t), t.resource_drop_ms));
    }
}

}  // namespace

const char* freeze_shape_name(FreezeShape shape) {
    switch (shape) {
    case FreezeShape::SingleMonitor: return "single-monitor-bitblt";
    case FreezeShape::DevicePerMonitor: return "device-per-monitor-bitblt";
    case FreezeShape::OneVirtual: return "one-virtual-bitblt";
    case FreezeShape::ParallelPerMonitor: return "parallel-per-monitor-bitblt";
    }
    // Reached only by a value outside the four enumerators, so callers get a printable name in
    // that case too.
    return "single-monitor-bitblt";
}

Result<std::vector<core::DesktopRect>> enumerate_monitor_rects() {
    BRIVANTA_TRY(auto monitors, platform::window_system().monitors());
    std::vector<core::DesktopRect> rects;
    for (const auto& monitor : monitors) {
        // The sign has to be tested before the casts, which would turn a width of -1 into
        // 4,294,967,295.
        if (monitor.rect.width <= 0 || monitor.rect.height <= 0) continue;
        const core::DesktopRect rect{monitor.rect.x, monitor.rect.y, static_cast<std::uint32_t>(monitor.rect.width),
                              static_cast<std::uint32_t>(monitor.rect.height)};
        // Monitors showing the same rectangle, as mirrored ones do, are kept once, at their first
        // position. Rectangles that merely overlap all stay. The freeze later compares this order
        // with that of the display devices.
        if (std::find(rects.begin(), rects.end(), rect) == rects.end()) rects.push_back(rect);
    }
    if (rects.empty()) return plain_capture_error("无法枚举全部活动显示器");
    return rects;
}

Result<GdiFreeze> freeze_desktop_gdi(const CaptureSwitches& switches) {
    // No pre-created device worker outlives the freeze on this thread, whatever path it takes.
    struct ReclaimWorkers {
        ~ReclaimWorkers() { reclaim_device_worker(); }
    } reclaim;
    // The reported elapsed time starts here and so includes listing the monitors, while the trace
    // interval begins only after the checks and the cursor query.
    const auto start = core::qpc_now();
    BRIVANTA_TRY(const auto rects, enumerate_monitor_rects());
    const auto bounds = monitor_union_bounds(rects);
    if (!bounds) return plain_capture_error("虚拟桌面尺寸无效");
    // Applies to the bounding rectangle, gaps included: five monitors of 3840 pixels side by side
    // span 19,200 and are refused although each one is small enough by itself.
    if (bounds->width > kMaxDesktopSide || bounds->height > kMaxDesktopSide) {
        return plain_capture_error("虚拟桌面超过界面框架单边 16384 像素上限");
    }
    std::uint64_t total = 0;
    for (const auto& rect : rects) {
        // Each screen must satisfy the size rule alone, and then their sum must stay within the
        // total. Gaps between screens do not count here.
        BRIVANTA_TRY(const auto length, frozen_byte_length(rect.width, rect.height));
        total += length;  // at most 16384 monitors of 256 MiB: no overflow before the check below
        if (total > kMaxTotalBytes) return plain_capture_error("冻结桌面超过 256 MiB 像素上限");
    }
    // Read before the pixels are copied, so `cursor_screen` reflects where the pointer was just
    // before the freeze, even if it moves during the copy.
    BRIVANTA_TRY(const auto cursor, platform::cursor_position());

    TraceFacts facts{};
    const bool tracing = switches.startup_trace;
    facts.begin_qpc = tracing ? core::qpc_now() : 0;
    facts.requested = switches.requested_strategy;
    facts.screens = rects.size();
    CompactFit fit{};
    if (facts.requested != RequestedStrategy::Parallel) fit = compact_layout_fits(*bounds, total);

    std::vector<FrozenDesktop> screens;
    const auto take = [&](std::vector<ScreenCapture> captures) {
        for (auto& capture : captures) {
            screens.push_back(std::move(capture.screen));
            facts.screen_timings.push_back(capture.timing);
        }
    };
    // A single monitor takes this branch whatever strategy was requested.
    if (rects.size() == 1) {
        facts.shape = FreezeShape::SingleMonitor;
        BRIVANTA_TRY(auto capture, capture_screen_rect(rects[0]));
        take({std::move(capture)});
    } else if (facts.requested == RequestedStrategy::Auto) {
        facts.shape = FreezeShape::DevicePerMonitor;
        const auto devices_start = core::qpc_now();
        BRIVANTA_TRY(const auto devices, enumerate_display_devices());
        facts.monitor_devices_ms = ms_since(devices_start);
        // The devices come from a second enumeration, which may differ if the layout changed in
        // between. Passing both end iterators makes a different count fail as well as a different
        // rectangle or order, so capture i is certain to belong to `rects[i]`.
        const bool same_order = std::equal(devices.begin(), devices.end(), rects.begin(), rects.end(),
                                           [](const DisplayDevice& d, const core::DesktopRect& r) { return d.rect == r; });
        if (!same_order) return plain_capture_error("显示设备名称与物理屏幕枚举次序不符");
        const auto parallel_start = core::qpc_now();
        BRIVANTA_TRY(auto freeze, capture_devices_now(devices, switches));
        facts.capture_devices_parallel_ms = ms_since(parallel_start);
        for (auto& capture : freeze.captures) {
            screens.push_back(std::move(*capture.screen));
            facts.device_traces.push_back(std::move(capture.trace));
        }
        facts.device_stats = freeze.stats;
    } else if (facts.requested == RequestedStrategy::Compact && fit.fits) {
        facts.shape = FreezeShape::OneVirtual;
        BRIVANTA_TRY(auto compact, capture_compact_desktop(rects, *bounds));
        screens = std::move(compact.screens);
        facts.desktop_timing = compact.timing;
        facts.surface_bytes = fit.desktop_bytes;
        facts.screen_bytes = total;
    } else {
        facts.shape = FreezeShape::ParallelPerMonitor;
        BRIVANTA_TRY(auto captures, capture_screens_parallel(rects));
        take(std::move(captures));
    }
    // The elapsed time is taken as this call is made, so it covers neither building the result nor
    // writing the trace.
    BRIVANTA_TRY(auto frozen, build_frozen_screens(std::move(screens), cursor.x, cursor.y, ms_since(start)));
    if (tracing) {
        // Must be taken before `write_trace`, or the interval would include the trace's own
        // output.
        facts.end_qpc = core::qpc_now();
        write_trace(facts);
    }
    return GdiFreeze{std::move(frozen), facts.shape};
}

// Runs the same freeze for callers that need only the pixels and drops the shape that was used.
Result<FrozenScreens> freeze_desktop_bgra(const CaptureSwitches& switches) {
    BRIVANTA_TRY(auto freeze, freeze_desktop_gdi(switches));
    return std::move(freeze.frozen);
}

}  // namespace brivanta::grab
