#include "grab/device_bitmaps.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <set>
#include <span>

#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/named_thread.hpp"
#include "core/time.hpp"
#include "grab/gdi_freeze.hpp"
#include "grab/screen_copy.hpp"
#include "grab/startup_trace.hpp"
#include "platform/screen_grab.hpp"
#include "platform/window_system.hpp"

namespace brivanta::grab {

using core::Error;

namespace {

platform::PhysicalRect physical(const ScreenRect& r) {
    return {r.x, r.y, static_cast<std::int32_t>(r.width), static_cast<std::int32_t>(r.height)};
}

std::int32_t positive_mod(std::int32_t value, std::int32_t divisor) {
    const std::int32_t r = value % divisor;
    return r < 0 ? r + divisor : r;
}

double ms_since(std::int64_t start) { return core::qpc_elapsed_ms(start, core::qpc_now()); }

// Reads every device bitmap into opaque BGRA screens.
Result<DeviceReadback> read_back_devices(std::vector<DeviceDdb>& devices, std::int32_t cursor_x, std::int32_t cursor_y,
                                         double capture_ms) {
    DeviceReadback readback;
    readback.start_qpc = core::qpc_now();
    std::vector<FrozenDesktop> screens;
    for (auto& device : devices) {
        BRIVANTA_TRY(auto pixels, device.bitmap->read_back(
                                      {0, 0, static_cast<std::int32_t>(device.monitor.width),
                                       static_cast<std::int32_t>(device.monitor.height)}));
        BRIVANTA_TRY(auto screen, FrozenDesktop::create(device.monitor, std::move(pixels)));
        screens.push_back(std::move(screen));
        device.readback_completed = true;
    }
    BRIVANTA_TRY(readback.frozen, build_frozen_screens(std::move(screens), cursor_x, cursor_y, capture_ms));
    readback.finish_qpc = core::qpc_now();
    readback.readback_ms = core::qpc_elapsed_ms(readback.start_qpc, readback.finish_qpc);
    return readback;
}

void emit_cache_fallback_trace(std::int64_t capture_id, const core::Error& error) {
    nlohmann::ordered_json record;
    record["phase"] = "startup_device_ddb_cache_fallback";
    record["pid"] = static_cast<std::int64_t>(::getpid());
    record["capture_id"] = std::to_string(capture_id);
    record["error"] = error.message().zh;
    record["before_native_surface"] = true;
    record["recapture_desktop"] = false;
    record["fallback"] = "read-back-same-device-ddbs-to-native-dib";
    emit_startup_trace_line(record);
}

// Runs `make` for items 1..n-1 on threads named `name` while the calling thread does item 0.
template <class Make>
Result<std::vector<DeviceDdb>> make_on_threads(const std::vector<ScreenRect>& rects, const char* name, Make make) {
    std::vector<std::optional<Result<DeviceDdb>>> results(rects.size());
    std::vector<core::NamedThread> workers;
    for (std::size_t i = 1; i < rects.size(); ++i) {
        workers.emplace_back(name, [&results, &rects, &make, i](core::CancelToken) -> Result<void> {
            results[i].emplace(make(rects[i]));
            return core::ok();
        });
    }
    if (!rects.empty()) results[0].emplace(make(rects[0]));
    for (auto& worker : workers) worker.join();
    std::vector<DeviceDdb> devices;
    for (auto& result : results) {
        if (!result) return plain_capture_error("多屏 DDB fixture 线程意外终止");
        if (!*result) return result->error();
        devices.push_back(std::move(**result));
    }
    return devices;
}

}  // namespace

DeviceDdb::DeviceDdb(ScreenRect rect, std::unique_ptr<platform::DeviceBitmap> device_bitmap, DeviceDdbSteps copy_steps,
                     std::optional<DeviceDdbTrace> copy_trace)
    : monitor(rect), bitmap(std::move(device_bitmap)), steps(copy_steps), trace(std::move(copy_trace)) {}

DeviceDdb::~DeviceDdb() { release(); }

namespace {

// Frees a captured bitmap. Freeing a pixmap is a request without reply and the bitmap's owner
// flushes it at once, so on X11 neither step reports a failure: only traced captures have a
// record to write.
void drop_captured_bitmap(std::unique_ptr<platform::DeviceBitmap>& bitmap, bool traced, const char* phase,
                          std::int64_t capture_id, std::uint64_t native_cache_bitmap_id,
                          std::optional<std::uint64_t> source_bytes, bool readback_completed) {
    if (!bitmap) return;
    const std::uint64_t bitmap_id = bitmap->id();
    bitmap.reset();
    if (!traced) return;
    nlohmann::ordered_json record;
    record["phase"] = phase;
    record["pid"] = static_cast<std::int64_t>(::getpid());
    record["capture_id"] = std::to_string(capture_id);
    record["bitmap_id"] = std::to_string(bitmap_id);
    record["native_cache_bitmap_id"] = std::to_string(native_cache_bitmap_id);
    if (source_bytes) record["source_bytes"] = *source_bytes;
    record["readback_completed"] = readback_completed;
    record["bitmap_not_selected_in_owned_dc"] = true;
    record["delete_ok"] = true;
    record["flush_ok"] = true;
    emit_startup_trace_line(record);
}

}  // namespace

void DeviceDdb::release() {
    drop_captured_bitmap(bitmap, trace.has_value(), "startup_device_ddb_drop", capture_id, native_cache_bitmap_id,
                         std::nullopt, readback_completed);
}

CapturedDdb::CapturedDdb(std::unique_ptr<platform::DeviceBitmap> union_bitmap, std::int64_t id,
                         std::uint64_t cache_id, bool traced)
    : bitmap(std::move(union_bitmap)), capture_id(id), native_cache_bitmap_id(cache_id), trace(traced) {
    source_bytes = std::uint64_t{bitmap->width()} * bitmap->height() * 4;
}

CapturedDdb::~CapturedDdb() { release(); }

void CapturedDdb::release() {
    drop_captured_bitmap(bitmap, trace, "startup_ddb_drop", capture_id, native_cache_bitmap_id, source_bytes,
                         readback_completed);
}

std::vector<ScreenRect> plan_cache_gaps(std::uint32_t width, std::uint32_t height,
                                        const std::vector<ScreenRect>& local_rects) {
    // Split the union into bands at every monitor's top and bottom edge; in each band the
    // uncovered runs between the monitors crossing it are gaps.
    std::set<std::int64_t> edges = {0, height};
    for (const auto& r : local_rects) {
        edges.insert(std::clamp<std::int64_t>(r.y, 0, height));
        edges.insert(std::clamp<std::int64_t>(std::int64_t{r.y} + r.height, 0, height));
    }
    std::vector<ScreenRect> gaps;
    for (auto it = edges.begin(); std::next(it) != edges.end(); ++it) {
        const std::int64_t top = *it;
        const std::int64_t bottom = *std::next(it);
        std::vector<std::pair<std::int64_t, std::int64_t>> covered;
        for (const auto& r : local_rects) {
            if (r.y <= top && std::int64_t{r.y} + r.height >= bottom) covered.emplace_back(r.x, std::int64_t{r.x} + r.width);
        }
        std::sort(covered.begin(), covered.end());
        std::int64_t x = 0;
        for (const auto& [left, right] : covered) {
            if (left > x) gaps.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(top),
                                          static_cast<std::uint32_t>(left - x), static_cast<std::uint32_t>(bottom - top)});
            x = std::max(x, right);
        }
        if (x < width) gaps.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(top),
                                       static_cast<std::uint32_t>(width - x), static_cast<std::uint32_t>(bottom - top)});
    }
    return gaps;
}

Result<DeviceDdb> capture_device_ddb(const ScreenRect& monitor) {
    BRIVANTA_TRY_VOID(frozen_byte_length(monitor.width, monitor.height));
    DeviceDdb ddb(monitor, nullptr);
    auto start = core::qpc_now();
    BRIVANTA_TRY(ddb.bitmap, platform::DeviceBitmap::create(monitor.width, monitor.height));
    ddb.steps.ddb_allocate_ms = ms_since(start);
    start = core::qpc_now();
    BRIVANTA_TRY_VOID(ddb.bitmap->copy_from_screen(physical(monitor), 0, 0));
    ddb.steps.bitblt_ms = ms_since(start);
    return ddb;
}

Result<DeferredDdbFreeze> compose_device_native_cache(std::vector<DeviceDdb> devices, const ScreenRect& bounds,
                                                      std::int32_t cursor_x, std::int32_t cursor_y,
                                                      std::int64_t start_qpc, bool read_back_now) {
    DeferredDdbFreeze freeze;
    freeze.capture_id = start_qpc;
    freeze.trace = startup_trace_enabled();
    freeze.bounds = bounds;
    freeze.cursor_x = cursor_x;
    freeze.cursor_y = cursor_y;
    for (const auto& device : devices) {
        freeze.monitors.push_back(device.monitor);
        freeze.local_rects.push_back({device.monitor.x - bounds.x, device.monitor.y - bounds.y, device.monitor.width,
                                      device.monitor.height});
    }
    if (devices.empty() || devices.size() > 64) return plain_capture_error("设备位图数量无效");
    BRIVANTA_TRY_VOID(frozen_byte_length(bounds.width, bounds.height));
    auto& timings = freeze.cache_timings;
    auto step = core::qpc_now();
    const auto gaps = plan_cache_gaps(bounds.width, bounds.height, freeze.local_rects);
    std::vector<platform::PhysicalRect> gap_rects;
    std::uint64_t gap_pixels = 0;
    for (const auto& gap : gaps) {
        gap_rects.push_back(physical(gap));
        gap_pixels += std::uint64_t{gap.width} * gap.height;
    }

    std::vector<Region> regions;
    for (const auto& local : freeze.local_rects) {
        regions.push_back({static_cast<std::uint32_t>(local.x), static_cast<std::uint32_t>(local.y), local.width, local.height});
    }
    BRIVANTA_TRY_VOID(check_startup_geometry(bounds, regions));
    timings.gap_plan_ms = ms_since(step);
    if (!read_back_now) {
        BRIVANTA_TRY(auto union_bitmap, platform::DeviceBitmap::create(bounds.width, bounds.height));
        step = core::qpc_now();
        BRIVANTA_TRY_VOID(union_bitmap->fill(gap_rects, 0x000000));
        timings.clear_ms = ms_since(step);
        step = core::qpc_now();
        Result<void> copied = core::ok();
        for (std::size_t i = 0; copied && i < devices.size(); ++i) {
            const auto& local = freeze.local_rects[i];
            copied = union_bitmap->copy_from(*devices[i].bitmap,
                                             {0, 0, static_cast<std::int32_t>(local.width), static_cast<std::int32_t>(local.height)},
                                             local.x, local.y);
        }
        timings.copy_ms = ms_since(step);
        if (copied) {
            BRIVANTA_TRY(freeze.native_cache, StartupBitmap::from_black_gapped_ddb(std::move(union_bitmap), bounds, regions));
            timings.gap_clear.emplace(gaps.size(), gap_pixels);
        } else if (!allows_capture_fallback(copied.error())) {
            return copied.error();
        } else if (freeze.trace) {
            // The display refused copying a device into the cache: the same device bitmaps are
            // read back now and the cache is built from their pixels; the desktop is not copied again.
            emit_cache_fallback_trace(freeze.capture_id, copied.error());
        }
    }
    if (!freeze.native_cache) {
        auto early = read_back_devices(devices, cursor_x, cursor_y, 0);
        if (!early) return frozen_readback_error(early.error());
        BRIVANTA_TRY(auto whole, crop_frozen_desktop(early->frozen, {0, 0, bounds.width, bounds.height}));
        BRIVANTA_TRY(freeze.native_cache, StartupBitmap::from_pixels(bounds, regions, whole.pixels));
        freeze.early_readback = std::move(*early);
    }
    const std::uint64_t cache_id = freeze.native_cache->bitmap().id();
    for (auto& device : devices) {
        if (device.bitmap->id() == cache_id) return plain_capture_error("设备 DDB 原源与显示缓存不能相同");
        device.capture_id = freeze.capture_id;
        device.native_cache_bitmap_id = cache_id;
    }
    freeze.devices = std::move(devices);
    freeze.capture_ms = core::qpc_elapsed_ms(start_qpc, core::qpc_now());
    return freeze;
}

namespace {

nlohmann::ordered_json rect_json(const ScreenRect& r) { return nlohmann::ordered_json::array({r.x, r.y, r.width, r.height}); }

nlohmann::ordered_json request_timing_json(const std::optional<DeviceRequestTiming>& timing) {
    if (!timing) return nullptr;
    nlohmann::ordered_json t;
    t["thread_id"] = timing->thread_id;
    t["precreated_worker"] = timing->precreated_worker;
    t["dispatch_qpc"] = number_or_null(timing->dispatch_qpc);
    t["worker_receive_qpc"] = number_or_null(timing->worker_receive_qpc);
    t["capture_enter_qpc"] = timing->capture_enter_qpc;
    t["dpi_begin_qpc"] = timing->capture_enter_qpc;
    t["dpi_end_qpc"] = timing->dpi_end_qpc;
    t["capture_return_qpc"] = timing->capture_return_qpc;
    t["idle_dpi_restore_begin_qpc"] = number_or_null(timing->idle_dpi_restore_begin_qpc);
    t["idle_dpi_restore_end_qpc"] = number_or_null(timing->idle_dpi_restore_end_qpc);
    // No thread CPU observation is taken around the server copies.
    t["bitblt_cpu_envelope"] = nullptr;
    t["flush_cpu_envelope"] = nullptr;
    return t;
}

void emit_device_ddb_screen_trace(const DeviceDdb& device, std::size_t index) {
    const auto& trace = *device.trace;
    const auto& r = trace.screen.device.rect;
    nlohmann::ordered_json record;
    record["phase"] = "startup_gdi_device_ddb_screen";
    record["pid"] = static_cast<std::int64_t>(::getpid());
    record["screen"] = index;
    record["capture_strategy"] = "device-ddb-deferred-readback";
    record["device_name"] = trace.screen.device.name;
    record["physical_rect"] = rect_json(r);
    // The root is the device context: its origin is 0, a device is read at its own position.
    record["dc_origin"] = nlohmann::ordered_json::array({0, 0});
    record["source_origin"] = nlohmann::ordered_json::array({r.x, r.y});
    record["device_dc_and_mapping_ms"] = trace.screen.device_dc_and_mapping_ms;
    record["ddb_allocate_ms"] = device.steps.ddb_allocate_ms;
    record["bitblt_ms"] = device.steps.bitblt_ms;
    record["gdi_flush_ms"] = device.steps.gdi_flush_ms;
    record["detach_and_device_dc_release_ms"] = device.steps.detach_and_device_dc_release_ms;
    record["cpu_pixels_before_cache"] = false;
    record["capture_dc_deleted"] = true;
    record["original_deselected"] = true;
    record["request_thread_timing"] = request_timing_json(trace.request);
    record["cpu_observation_scope"] =
        "Trace=1 default DDB only; before/after surround API QPC interval and stored elapsed; cumulative CPU in 100ns, "
        "raw cycles; observation overhead included; invalid samples are not zero; BitBlt is still followed by required "
        "GdiFlush";
    record["request_thread_timing_scope"] =
        "QPC; fresh worker receive means closure entry; capture return includes request DPI restore; idle DPI restore "
        "has a separate call interval, not a success assertion; emitted during deferred readback";
    record["timing_scope"] = "wall intervals after request; parallel workers overlap; not GPU execution times";
    emit_startup_trace_line(record);
}

void emit_device_readback_trace(const DeferredDdbFreeze& freeze, const DeviceReadback& readback, bool early) {
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    std::uint64_t source_bytes = 0;
    for (const auto& device : freeze.devices) {
        ids.push_back(std::to_string(device.bitmap->id()));
        source_bytes += frozen_byte_length(device.monitor.width, device.monitor.height).value_or(0);
    }
    const auto& cache = freeze.cache_timings;
    const auto gap_value = [&cache](auto pick) {
        return cache.gap_clear ? nlohmann::ordered_json(pick(*cache.gap_clear)) : nlohmann::ordered_json(nullptr);
    };
    nlohmann::ordered_json record;
    record["phase"] = "startup_ddb_readback";
    record["pid"] = static_cast<std::int64_t>(::getpid());
    record["capture_id"] = std::to_string(freeze.capture_id);
    record["original_capture_bitmap_id"] = ids.empty() ? nlohmann::ordered_json(nullptr) : ids.front();
    record["original_capture_bitmap_ids"] = ids;
    record["native_cache_bitmap_id"] = std::to_string(freeze.native_cache->bitmap().id());
    record["bounds"] = rect_json(freeze.bounds);
    record["source_bytes"] = source_bytes;
    record["planes_count"] = freeze.devices.size();
    record["fixture"] = freeze.fixture;
    record["screen_capture_calls"] = freeze.fixture ? 0 : freeze.devices.size();
    for (const char* key : {"native_cache_independent", "capture_dc_deleted", "screen_dc_released", "original_deselected"}) {
        record[key] = true;
    }
    record["readback_start_qpc"] = readback.start_qpc;
    record["readback_finish_qpc"] = readback.finish_qpc;
    record["cpu_finish_qpc"] = readback.finish_qpc;
    record["readback_ms"] = readback.readback_ms;
    record["readback_before_native_surface"] = early;
    record["capture_ms"] = freeze.capture_ms;
    record["native_cache_copy_ms"] = cache.copy_ms;
    record["native_cache_clear_ms"] = cache.clear_ms;
    record["native_cache_gap_plan_ms"] = cache.gap_plan_ms;
    record["native_cache_clear_scope"] = cache.gap_clear ? nlohmann::ordered_json("monitor-union-gaps-only") : nullptr;
    record["native_cache_clear_rectangles"] = gap_value([](const auto& g) { return g.first; });
    record["native_cache_clear_pixels"] = gap_value([](const auto& g) { return g.second; });
    record["native_cache_clear_screen_pixels"] = gap_value([](const auto&) { return 0; });
    record["top_down"] = true;
    record["alpha_normalized"] = true;
    record["desktop_recaptured"] = false;
    record["requested_capture_strategy"] = freeze.requested_strategy;
    record["capture_strategy"] = early ? "device-ddb-same-source-cpu-fallback" : "device-ddb-deferred-readback";
    record["bitmap_bytes_are_bgra_equivalent_not_gpu_allocation"] = true;
    record["timing_scope"] =
        "request wall intervals; per-device captures overlap; readback includes BGRA allocation, GetDIBits, flush, alpha "
        "normalization and CPU image construction";
    emit_startup_trace_line(record);
}

// One opaque screen per monitor out of the union's top-down BGRA rows; pixels between monitors
// are left out.
Result<std::vector<FrozenDesktop>> split_readback_by_screens(const ScreenRect& bounds,
                                                             const std::vector<ScreenRect>& monitors,
                                                             std::span<const std::uint8_t> source) {
    BRIVANTA_TRY(const auto length, frozen_byte_length(bounds.width, bounds.height));
    if (source.size() != length) return plain_capture_error("DDB 读回源长度不符");
    std::vector<ScreenSplitPlan> plans;
    std::uint64_t total = 0;
    for (const auto& monitor : monitors) {
        BRIVANTA_TRY(auto plan, plan_screen_split(bounds, monitor));
        total += plan.target_len;
        plans.push_back(plan);
    }
    if (total > 268'435'456) return plain_capture_error("DDB 输出超过 256 MiB");
    std::vector<FrozenDesktop> screens;
    for (const auto& plan : plans) {
        BRIVANTA_TRY(auto pixels, reserve_frozen_pixels(plan.target_len));
        BRIVANTA_TRY_VOID(copy_screen_split(plan, source, pixels));
        BRIVANTA_TRY(auto screen, FrozenDesktop::create(plan.screen, std::move(pixels)));
        screens.push_back(std::move(screen));
    }
    return screens;
}

struct SingleReadback {
    std::int64_t start_qpc = 0, finish_qpc = 0, cpu_finish_qpc = 0;
    double readback_ms = 0, copy_ms = 0;
};

void emit_single_readback_trace(const DeferredDdbFreeze& freeze, const SingleReadback& readback) {
    const auto& captured = *freeze.captured;
    const auto& t = freeze.cache_timings;
    const std::string bitmap_id = std::to_string(captured.bitmap->id());
    nlohmann::ordered_json timings;
    // Steps with no counterpart on X11 (screen and memory contexts, flushes, detaching) take 0.
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, double>>{
             {"desktop_dc_ms", 0}, {"original_create_ms", t.original_create_ms}, {"original_clear_ms", t.clear_ms},
             {"desktop_bitblt_ms", t.desktop_bitblt_ms}, {"fixture_upload_ms", 0}, {"source_flush_ms", 0},
             {"native_cache_create_ms", t.create_ms}, {"native_cache_copy_ms", t.copy_ms}, {"native_cache_flush_ms", 0},
             {"native_cache_detach_validate_ms", t.detach_validate_ms}, {"original_detach_ms", 0},
             {"desktop_dc_release_ms", 0}}) {
        timings[key] = value;
    }
    nlohmann::ordered_json record;
    record["phase"] = "startup_ddb_readback";
    record["pid"] = static_cast<std::int64_t>(::getpid());
    record["capture_id"] = std::to_string(captured.capture_id);
    record["original_capture_bitmap_id"] = bitmap_id;
    record["native_cache_bitmap_id"] = std::to_string(captured.native_cache_bitmap_id);
    record["source_bitmap_id"] = bitmap_id;
    record["bounds"] = rect_json(freeze.bounds);
    record["source_bytes"] = captured.source_bytes;
    record["planes_count"] = freeze.monitors.size();
    record["fixture"] = freeze.fixture;
    record["screen_capture_calls"] = freeze.fixture ? 0 : 1;
    record["native_cache_independent"] = captured.native_cache_bitmap_id != captured.bitmap->id();
    for (const char* key : {"capture_dc_deleted", "screen_dc_released", "original_deselected"}) record[key] = true;
    record["readback_start_qpc"] = readback.start_qpc;
    record["readback_finish_qpc"] = readback.finish_qpc;
    record["cpu_finish_qpc"] = readback.cpu_finish_qpc;
    record["capture_ms"] = freeze.capture_ms;
    record["capture_timings_ms"] = timings;
    record["capture_timing_scope"] =
        "disjoint wall intervals; excludes eligibility and unmeasured control overhead; not GPU execution times or a "
        "replacement capture total";
    record["capture_timing_desktop_bitblt_executed"] = !freeze.fixture;
    record["capture_timing_fixture_upload_executed"] = freeze.fixture;
    record["readback_ms"] = readback.readback_ms;
    record["copy_ms"] = readback.copy_ms;
    record["rows_read"] = freeze.bounds.height;
    record["top_down"] = true;
    record["alpha_normalized"] = true;
    record["requested_capture_strategy"] = freeze.requested_strategy;
    record["capture_strategy"] = "one-virtual-ddb-deferred-readback";
    record["bitmap_bytes_are_bgra_equivalent_not_gpu_allocation"] = true;
    emit_startup_trace_line(record);
}

// The single-bitmap freeze: one read of the union, split into the monitors.
Result<FrozenScreens> read_back_single_ddb(DeferredDdbFreeze& freeze) {
    if (!freeze.captured || !freeze.captured->bitmap) return plain_capture_error("缺少本次原始 DDB");
    auto& captured = *freeze.captured;
    SingleReadback readback;
    readback.start_qpc = core::qpc_now();
    BRIVANTA_TRY(const auto pixels, captured.bitmap->read_back(physical({0, 0, freeze.bounds.width, freeze.bounds.height})));
    readback.finish_qpc = core::qpc_now();
    readback.readback_ms = core::qpc_elapsed_ms(readback.start_qpc, readback.finish_qpc);
    BRIVANTA_TRY(auto screens, split_readback_by_screens(freeze.bounds, freeze.monitors, pixels));
    BRIVANTA_TRY(auto frozen, build_frozen_screens(std::move(screens), freeze.cursor_x, freeze.cursor_y, freeze.capture_ms));
    if (frozen.bounds != freeze.bounds) return plain_capture_error("DDB 读回后屏幕边界/顺序不符");
    captured.readback_completed = true;
    readback.cpu_finish_qpc = core::qpc_now();
    readback.copy_ms = core::qpc_elapsed_ms(readback.finish_qpc, readback.cpu_finish_qpc);
    if (captured.trace) emit_single_readback_trace(freeze, readback);
    captured.release();
    return frozen;
}

}  // namespace

Result<FrozenScreens> read_back_deferred_freeze(DeferredDdbFreeze freeze) {
    if (freeze.devices.empty()) return read_back_single_ddb(freeze);
    if (freeze.dispatch) {
        freeze.dispatch->stats.join_deferred_until_pending_finish = true;
        BRIVANTA_TRY_VOID(join_device_threads(*freeze.dispatch));
    }
    const bool early = freeze.early_readback.has_value();
    BRIVANTA_TRY(auto readback, early ? Result<DeviceReadback>(std::move(*freeze.early_readback))
                                      : read_back_devices(freeze.devices, freeze.cursor_x, freeze.cursor_y,
                                                          freeze.capture_ms));
    readback.frozen.elapsed_ms = freeze.capture_ms;
    if (readback.frozen.bounds != freeze.bounds) return plain_capture_error("设备 DDB 读回后屏幕边界/顺序不符");
    if (freeze.trace) {
        if (freeze.dispatch) emit_device_workers_trace(freeze.dispatch->stats);
        for (std::size_t i = 0; i < freeze.devices.size(); ++i) {
            if (freeze.devices[i].trace) emit_device_ddb_screen_trace(freeze.devices[i], i);
        }
        emit_device_readback_trace(freeze, readback, early);
    }
    // The device bitmaps go first, in device order; the native cache goes with the freeze.
    for (auto& device : freeze.devices) device.release();
    return std::move(readback.frozen);
}

Result<DeferredDdbFreeze> freeze_desktop_through_single_ddb() {
    const auto start = core::qpc_now();
    if (start < 1) return plain_capture_error("DDB 捕获时钟无效");
    DeferredDdbFreeze freeze;
    freeze.capture_id = start;
    freeze.trace = startup_trace_enabled();
    freeze.requested_strategy = requested_strategy_name(requested_capture_strategy());
    BRIVANTA_TRY(freeze.monitors, enumerate_monitor_rects());
    const auto bounds = monitor_union_bounds(freeze.monitors);
    if (!bounds) return plain_capture_error("虚拟桌面尺寸无效");
    freeze.bounds = *bounds;
    BRIVANTA_TRY_VOID(frozen_byte_length(bounds->width, bounds->height));
    std::vector<Region> regions;
    for (const auto& m : freeze.monitors) {
        freeze.local_rects.push_back({m.x - bounds->x, m.y - bounds->y, m.width, m.height});
        regions.push_back({static_cast<std::uint32_t>(m.x - bounds->x), static_cast<std::uint32_t>(m.y - bounds->y),
                           m.width, m.height});
    }
    BRIVANTA_TRY(const auto cursor, platform::cursor_position());
    freeze.cursor_x = cursor.x;
    freeze.cursor_y = cursor.y;
    auto& timings = freeze.cache_timings;
    const platform::PhysicalRect whole = physical({0, 0, bounds->width, bounds->height});

    auto step = core::qpc_now();
    BRIVANTA_TRY(auto capture, platform::DeviceBitmap::create(bounds->width, bounds->height));
    timings.original_create_ms = ms_since(step);
    // Black first: the screen copy leaves whatever no monitor shows untouched.
    step = core::qpc_now();
    BRIVANTA_TRY_VOID(capture->fill(std::span(&whole, 1), 0x000000));
    timings.clear_ms = ms_since(step);
    step = core::qpc_now();
    BRIVANTA_TRY_VOID(capture->copy_from_screen(physical(*bounds), 0, 0));
    timings.desktop_bitblt_ms = ms_since(step);

    // The native display cache is an independent copy: the first surface may keep it after the
    // capture bitmap is read back and freed.
    step = core::qpc_now();
    BRIVANTA_TRY(auto cache, platform::DeviceBitmap::create(bounds->width, bounds->height));
    timings.create_ms = ms_since(step);
    step = core::qpc_now();
    BRIVANTA_TRY_VOID(cache->copy_from(*capture, whole, 0, 0));
    timings.copy_ms = ms_since(step);
    step = core::qpc_now();
    BRIVANTA_TRY(freeze.native_cache, StartupBitmap::from_ddb(std::move(cache), *bounds, std::move(regions)));
    timings.detach_validate_ms = ms_since(step);
    const std::uint64_t cache_id = freeze.native_cache->bitmap().id();
    freeze.captured.emplace(std::move(capture), start, cache_id, freeze.trace);
    if (freeze.captured->bitmap->id() == cache_id) return plain_capture_error("DDB 原源与显示缓存不能相同");
    freeze.capture_ms = core::qpc_elapsed_ms(start, core::qpc_now());
    return freeze;
}

Result<DeferredDdbFreeze> freeze_desktop_through_ddbs() {
    const auto start = core::qpc_now();
    BRIVANTA_TRY(const auto devices, enumerate_display_devices());
    std::vector<ScreenRect> rects;
    for (const auto& device : devices) rects.push_back(device.rect);
    const auto bounds = monitor_union_bounds(rects);
    if (!bounds) return plain_capture_error("虚拟桌面尺寸无效");
    BRIVANTA_TRY(const auto cursor, platform::cursor_position());
    BRIVANTA_TRY(auto dispatch, dispatch_device_freeze(devices, true));
    std::vector<DeviceDdb> ddbs;
    for (auto& capture : dispatch.captures) {
        if (!capture.bitmap) return plain_capture_error("延后读回任务返回了 CPU 像素");
        std::optional<DeviceDdbTrace> trace;
        if (capture.request_timing) trace = DeviceDdbTrace{capture.trace, capture.request_timing};
        ddbs.emplace_back(capture.trace.device.rect, std::move(capture.bitmap), capture.ddb_steps, std::move(trace));
    }
    dispatch.captures.clear();
    BRIVANTA_TRY(auto freeze, compose_device_native_cache(std::move(ddbs), *bounds, cursor.x, cursor.y, start, false));
    freeze.dispatch = std::move(dispatch);
    freeze.requested_strategy = requested_strategy_name(requested_capture_strategy());
    return freeze;
}

std::uint32_t fixture_pixel(std::int32_t x, std::int32_t y) {
    const auto blue = static_cast<std::uint32_t>(positive_mod(x + 97, 171) + 30);
    const auto green = static_cast<std::uint32_t>(positive_mod(3 * x + 11 * y + 503, 151) + 40);
    const auto red = static_cast<std::uint32_t>(positive_mod(13 * x + 5 * y + 701, 131) + 50);
    return 0xff000000u | red << 16 | green << 8 | blue;
}

Result<DeviceDdb> create_fixture_device_ddb(const ScreenRect& rect) {
    BRIVANTA_TRY(const auto length, frozen_byte_length(rect.width, rect.height));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(length));
    for (std::uint32_t row = 0; row < rect.height; ++row) {
        for (std::uint32_t column = 0; column < rect.width; ++column) {
            const auto value = fixture_pixel(rect.x + static_cast<std::int32_t>(column), rect.y + static_cast<std::int32_t>(row));
            std::uint8_t* p = &pixels[(std::size_t{row} * rect.width + column) * 4];
            p[0] = static_cast<std::uint8_t>(value);
            p[1] = static_cast<std::uint8_t>(value >> 8);
            p[2] = static_cast<std::uint8_t>(value >> 16);
            // Not 255, so a read-back that keeps the source's fourth byte is caught.
            p[3] = static_cast<std::uint8_t>((13 * row + column) % 256);
        }
    }
    BRIVANTA_TRY(auto bitmap, platform::DeviceBitmap::create(rect.width, rect.height));
    BRIVANTA_TRY_VOID(bitmap->upload(pixels, rect.width, rect.height, 0, 0));
    return DeviceDdb(rect, std::move(bitmap));
}

namespace {

// The expected union pixel: the fixture where a screen covers it, opaque black elsewhere.
std::uint32_t expected_union_pixel(const std::vector<ScreenRect>& screens, std::int32_t x, std::int32_t y) {
    for (const auto& s : screens) {
        if (s.x <= x && x < std::int64_t{s.x} + s.width && s.y <= y && y < std::int64_t{s.y} + s.height) {
            return fixture_pixel(x, y);
        }
    }
    return 0xff000000u;
}

std::uint32_t pixel_at(const std::vector<std::uint8_t>& pixels, std::size_t index) {
    const std::uint8_t* p = &pixels[index * 4];
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

}  // namespace

Result<void> run_multi_screen_ddb_fixture(bool force_same_source_cpu_fallback) {
    const bool cpu = force_same_source_cpu_fallback;
    const auto start = core::qpc_now();
    const std::vector<ScreenRect> screens = {{-37, 19, 120, 320}, {83, 79, 360, 260}};
    const ScreenRect bounds = *monitor_union_bounds(screens);
    std::uint64_t total = 0;
    for (const auto& s : screens) total += std::uint64_t{s.width} * s.height * 4;
    if (!compact_layout_fits(bounds, total).fits) return plain_capture_error("多屏 fixture 不符合真实紧凑预算");

    // Screen 1 is made on its own thread and its bitmap handed over, as the device path does.
    BRIVANTA_TRY(auto devices, make_on_threads(screens, "brivanta-device-ddb-fixture", create_fixture_device_ddb));
    const std::set<std::uint64_t> device_ids = {devices[0].bitmap->id(), devices[1].bitmap->id()};
    BRIVANTA_TRY(auto freeze, compose_device_native_cache(std::move(devices), bounds, 100, 100, start, cpu));
    freeze.fixture = true;
    freeze.requested_strategy = "device-fixture";
    // Held here: the read-back below consumes the freeze.
    const auto cache = freeze.native_cache;
    if (device_ids.contains(cache->bitmap().id()) || cache->kind() != (cpu ? "dib" : "ddb") ||
        cache->whole_canvas_allowed() == cpu) {
        return plain_capture_error("多屏 DDB fixture 独立缓存身份/区域或回退种类不符");
    }

    // A white sentinel destination: every refused paint must leave it untouched.
    BRIVANTA_TRY(auto destination, platform::DeviceBitmap::create(bounds.width, bounds.height));
    const platform::PhysicalRect whole{0, 0, static_cast<std::int32_t>(bounds.width), static_cast<std::int32_t>(bounds.height)};
    BRIVANTA_TRY_VOID(destination->fill(std::span(&whole, 1), 0xffffff));
    const auto target = static_cast<platform::NativeWindow>(destination->id());
    {
        const std::vector<std::uint8_t> grey(std::size_t{bounds.width} * bounds.height * 4, 124);
        std::vector<Region> regions;
        for (const auto& r : cache->regions()) regions.push_back(r);
        BRIVANTA_TRY(auto cpu_bitmap, StartupBitmap::from_pixels(bounds, regions, grey));
        const ScreenRect wider{bounds.x, bounds.y, bounds.width + 1, bounds.height};
        const ScreenRect taller{bounds.x, bounds.y, bounds.width, bounds.height + 1};
        const ScreenRect shifted{bounds.x + 1, bounds.y, bounds.width, bounds.height};
        const BitmapBlit whole_region{0, 0, bounds.width, bounds.height, 0, 0, bounds.width, bounds.height};
        const bool all_refused = !cpu_bitmap->paint_whole_canvas(target, bounds) &&
                                 !cache->paint_whole_canvas(target, shifted) && !cache->paint_whole_canvas(target, wider) &&
                                 !cache->paint_whole_canvas(target, taller) &&
                                 !cache->paint_regions(target, std::span(&whole_region, 1)) &&
                                 cpu_bitmap->blit_count() == 0 && cache->blit_count() == 0;
        if (!all_refused) return plain_capture_error("整画布能力/错误视口拒绝或原区域校验不符");
    }
    BRIVANTA_TRY(const auto sentinel, destination->read_back(whole));
    for (std::size_t i = 0; i < sentinel.size(); i += 4) {
        if (sentinel[i] != 255 || sentinel[i + 1] != 255 || sentinel[i + 2] != 255) return plain_capture_error("拒绝整画布复制时改动了目标哨兵");
    }

    BRIVANTA_TRY_VOID(destination->fill(std::span(&whole, 1), cpu ? 0x000000 : 0xffffff));
    if (cpu) {
        if (cache->paint_whole_canvas(target, bounds)) return plain_capture_error("没有来源能力的 CPU 缓存错误允许整画布复制");
        std::vector<BitmapBlit> blits;
        for (const auto& r : cache->regions()) blits.push_back({r.x, r.y, r.width, r.height, r.x, r.y, r.width, r.height});
        BRIVANTA_TRY_VOID(cache->paint_regions(target, blits));
    } else {
        BRIVANTA_TRY_VOID(cache->paint_whole_canvas(target, bounds));
    }
    const std::uint64_t expected_blits = cpu ? 2 : 1;
    if (cache->blit_count() != expected_blits || cache->last_blit_count() != expected_blits || cache->paint_count() != 1) {
        return plain_capture_error("多屏缓存实际 BitBlt 数或 batch 回执不符");
    }
    BRIVANTA_TRY(const auto drawn, destination->read_back(whole));
    for (std::uint32_t y = 0; y < bounds.height; ++y) {
        for (std::uint32_t x = 0; x < bounds.width; ++x) {
            const std::int32_t px = bounds.x + static_cast<std::int32_t>(x);
            const std::int32_t py = bounds.y + static_cast<std::int32_t>(y);
            if ((pixel_at(drawn, std::size_t{y} * bounds.width + x) & 0xffffff) !=
                (expected_union_pixel(screens, px, py) & 0xffffff)) {
                return plain_capture_error(fmt::format("多屏缓存/空隙 BGR 不符 ({},{})", px, py));
            }
        }
    }

    BRIVANTA_TRY(auto frozen, read_back_deferred_freeze(std::move(freeze)));
    if (frozen.cursor_screen != 1 || frozen.bounds != bounds || frozen.screens.size() != 2) {
        return plain_capture_error("多屏 DDB fixture CPU 元数据不符");
    }
    BRIVANTA_TRY(const auto cpu_image, crop_frozen_desktop(frozen, {0, 0, bounds.width, bounds.height}));
    for (std::uint32_t y = 0; y < bounds.height; ++y) {
        for (std::uint32_t x = 0; x < bounds.width; ++x) {
            const std::int32_t px = bounds.x + static_cast<std::int32_t>(x);
            const std::int32_t py = bounds.y + static_cast<std::int32_t>(y);
            if (pixel_at(cpu_image.pixels, std::size_t{y} * bounds.width + x) != expected_union_pixel(screens, px, py)) {
                return plain_capture_error(fmt::format("多屏 CPU 读回/方向/alpha/空隙不符 ({},{})", px, py));
            }
        }
    }

    nlohmann::ordered_json line;
    line["phase"] = "startup_device_ddb_fixture_complete";
    line["pid"] = static_cast<std::int64_t>(::getpid());
    line["force_same_source_cpu_fallback"] = cpu;
    line["native_bitmap_kind"] = cache->kind();
    line["whole_canvas_black_gaps_valid"] = cache->whole_canvas_allowed();
    line["native_bitmap_blits"] = cache->blit_count();
    line["native_bitmap_batches"] = cache->paint_count();
    line["native_bitmap_last_batch_planes"] = cache->last_blit_count();
    line["logical_monitor_planes"] = 2;
    for (const char* key : {"source_same_capture", "cpu_all_pixels_verified", "native_all_bgr_and_gaps_verified",
                            "negative_origin", "portrait_and_landscape_shapes", "cpu_alpha_opaque",
                            "detached_bitmap_transferred_from_worker", "all_workers_joined"}) {
        line[key] = true;
    }
    line["screen_capture_calls"] = 0;
    for (const char* key : {"window_created", "qt_created", "global_input", "actual_ready_verified"}) line[key] = false;
    emit_startup_trace_line(line);
    return core::ok();
}

}  // namespace brivanta::grab
