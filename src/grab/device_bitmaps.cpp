/*
 * Copies the desktop into bitmaps held by the display server and turns them into CPU pixels later.
 * One route takes a bitmap per monitor and joins them into a union-sized display cache; the other
 * takes one bitmap of the union and copies it into a separate cache. Both leave a
 * DeferredDdbFreeze that owns the sources, the cache, the layout and the timings.
 * read_back_deferred_freeze then consumes it, checks that layout and cursor screen still agree,
 * writes the traces and frees the sources. Trace records use bitmap ids, so they must be written
 * before the bitmaps are released.
 */
#include "grab/device_bitmaps.hpp"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <optional>
#include <set>
#include <span>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/time.hpp"
#include "grab/gdi_freeze.hpp"
#include "grab/screen_copy.hpp"
#include "grab/startup_trace.hpp"
#include "platform/screen_grab.hpp"
#include "platform/window_system.hpp"
#include "grab/capture_error.hpp"
#include "grab/screen_layout.hpp"

namespace brivanta::grab {

using core::Error;

namespace {

// Width and height go from unsigned to signed here, so a size above 2147483647 would turn
// negative. Callers have to check sizes before they build a rectangle for the platform layer.
platform::PhysicalRect physical(const core::DesktopRect& r) {
    return {r.x, r.y, static_cast<std::int32_t>(r.width), static_cast<std::int32_t>(r.height)};
}

// The pattern's sums are 32-bit signed arithmetic that wraps at the ends of the range.
std::int32_t wrap_i32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// In C++ the remainder takes the sign of the dividend, so -103 % 171 is -103 and the correction
// gives 68. The divisor must be positive; the result then lies in 0 to divisor - 1.
std::int32_t positive_mod(std::int32_t value, std::int32_t divisor) {
    const std::int32_t r = value % divisor;
    return r < 0 ? r + divisor : r;
}

double ms_since(std::int64_t start) { return core::qpc_elapsed_ms(start, core::qpc_now()); }

// The monitors' places in the union as the regions a startup bitmap holds.
std::vector<image::PixelRect> regions_of(const std::vector<core::DesktopRect>& local_rects) {
    // The offsets are cast to unsigned, so the rectangles must already be relative to the union's
    // top left corner. A desktop coordinate such as -1920 would become a huge offset.
    std::vector<image::PixelRect> regions;
    for (const auto& r : local_rects) {
        regions.push_back({static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y), r.width, r.height});
    }
    return regions;
}

// Reads every device bitmap into opaque BGRA screens.
Result<DeviceReadback> read_back_devices(std::vector<DeviceDdb>& devices, std::int32_t cursor_x, std::int32_t cursor_y,
                                         double capture_ms) {
    DeviceReadback readback;
    // Devices are read one after another in list order, and the first failure ends the whole
    // read-back. The measured time covers the reads, building the screens and joining them.
    readback.start_qpc = core::qpc_now();
    std::vector<FrozenDesktop> screens;
    for (auto& device : devices) {
        // The rectangle is in the bitmap's own coordinates: a monitor at x = 1920 still starts at
        // 0 in its bitmap. Its place on the desktop is put back by passing device.monitor to the
        // screen.
        BRIVANTA_TRY(auto pixels, device.bitmap->read_back(
                                      {0, 0, static_cast<std::int32_t>(device.monitor.width),
                                       static_cast<std::int32_t>(device.monitor.height)}));
        BRIVANTA_TRY(auto screen, FrozenDesktop::create(device.monitor, std::move(pixels)));
        screens.push_back(std::move(screen));
        // Set after the screen has been built, so a bitmap dropped because of an earlier failure
        // is reported in its drop record as not read back.
        device.readback_completed = true;
    }
    BRIVANTA_TRY(readback.frozen, build_frozen_screens(std::move(screens), cursor_x, cursor_y, capture_ms));
    readback.finish_qpc = core::qpc_now();
    readback.readback_ms = core::qpc_elapsed_ms(readback.start_qpc, readback.finish_qpc);
    return readback;
}

// Records that the cache is about to be built from read-back pixels. The 64-bit capture id is
// written as a string, which keeps its digits intact in JSON readers that hold numbers as doubles.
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

}  // namespace

// Takes ownership of the bitmap, which may still be null while a capture is being set up. The
// capture id and the cache id are not known yet; compose_device_native_cache fills them in once
// the cache exists.
DeviceDdb::DeviceDdb(core::DesktopRect rect, std::unique_ptr<platform::DeviceBitmap> device_bitmap, DeviceDdbSteps copy_steps,
                     std::optional<DeviceDdbTrace> copy_trace)
    : monitor(rect), bitmap(std::move(device_bitmap)), steps(copy_steps), trace(std::move(copy_trace)) {}

// After an explicit release, or once the bitmap has been moved out, the pointer is empty and this
// does nothing.
DeviceDdb::~DeviceDdb() { release(); }

namespace {

// Frees a captured bitmap. Freeing a pixmap is a request without reply and the bitmap's owner
// flushes it at once, so on X11 neither step reports a failure: only traced captures have a
// record to write.
void drop_captured_bitmap(std::unique_ptr<platform::DeviceBitmap>& bitmap, bool traced, const char* phase,
                          std::int64_t capture_id, std::uint64_t native_cache_bitmap_id,
                          std::optional<std::uint64_t> source_bytes, bool readback_completed) {
    // An empty pointer means the bitmap is already gone. This makes release repeatable and keeps a
    // bitmap from getting a second drop record.
    if (!bitmap) return;
    // The id has to be read before the reset, since the record below still needs it when the
    // bitmap no longer exists.
    const std::uint64_t bitmap_id = bitmap->id();
    bitmap.reset();
    // The test comes after the reset, so untraced bitmaps are freed just the same and merely leave
    // no record.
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

// A device counts as traced when it carries trace data. No byte count is passed, so the drop
// record has no source_bytes field; the read-back trace gives the sum over the devices instead.
void DeviceDdb::release() {
    drop_captured_bitmap(bitmap, trace.has_value(), "startup_device_ddb_drop", capture_id, native_cache_bitmap_id,
                         std::nullopt, readback_completed);
}

// The bitmap must not be null, because the body asks it for its size. Both ids are fixed here, so
// the cache has to exist before this object is made.
CapturedDdb::CapturedDdb(std::unique_ptr<platform::DeviceBitmap> union_bitmap, std::int64_t id,
                         std::uint64_t cache_id, bool traced)
    : bitmap(std::move(union_bitmap)), capture_id(id), native_cache_bitmap_id(cache_id), trace(traced) {
    // Four bytes per pixel, widened to 64 bits before multiplying. A 3840 by 1080 union gives
    // 16588800 bytes.
    source_bytes = std::uint64_t{bitmap->width()} * bitmap->height() * 4;
}

CapturedDdb::~CapturedDdb() { release(); }

// Called by the read-back once its trace is written, and again by the destructor, which then finds
// an empty pointer. If the read-back fails, the destructor's call does the work and reports
// readback_completed as false.
void CapturedDdb::release() {
    drop_captured_bitmap(bitmap, trace, "startup_ddb_drop", capture_id, native_cache_bitmap_id, source_bytes,
                         readback_completed);
}

// Moves the monitors from desktop coordinates to union coordinates and checks every size before a
// bitmap is made. With monitors at x = -1920 (width 1920) and x = 0 (width 2560), the bounds start
// at -1920 with width 4480, and the local offsets become 0 and 1920. Local rectangles keep the
// order of the input, which later code relies on to match them by index.
Result<DdbScreenPlan> plan_ddb_screens(std::span<const core::DesktopRect> monitors) {
    const auto bounds = monitor_union_bounds(monitors);
    if (!bounds || bounds->width == 0 || bounds->height == 0) return plain_capture_error("DDB 冻结没有活动屏幕");
    constexpr std::int64_t kMaxI32 = std::numeric_limits<std::int32_t>::max();
    // The sums are made in 64 bits, because the test itself would overflow in 32. A union starting
    // at 2147480000 with width 5000 ends at 2147485000, beyond the signed range, and is refused.
    if (bounds->width > 16384 || bounds->height > 16384 || std::int64_t{bounds->x} + bounds->width > kMaxI32 ||
        std::int64_t{bounds->y} + bounds->height > kMaxI32) {
        return plain_capture_error("DDB 全局边界溢出");
    }
    DdbScreenPlan plan{*bounds, 0, {}};
    for (const auto& m : monitors) {
        const core::DesktopRect local{m.x - bounds->x, m.y - bounds->y, m.width, m.height};
        // A negative local offset would be cast to a value near 4294967296, far outside a union
        // whose sides are at most 16384.
        if (!core::fits_within({static_cast<std::uint32_t>(local.x), static_cast<std::uint32_t>(local.y), m.width, m.height},
                                bounds->width, bounds->height)) {
            return plain_capture_error("DDB 显示器局部边界不符");
        }
        BRIVANTA_TRY(const auto bytes, frozen_byte_length(m.width, m.height));
        // Each monitor is at most 256 MiB, so the sum of 64 bits cannot wrap before the limit says no.
        plan.total_bytes += bytes;
        // Exactly 256 MiB still passes. Eight monitors of 3840 by 2160 take 265420800 bytes and
        // fit; a ninth would bring the sum to 298598400. Overlapping monitors count in full, since
        // each gets its own pixels.
        if (plan.total_bytes > 268'435'456) return plain_capture_error("DDB 各屏 BGRA 超过 256 MiB");
        plan.local_rects.push_back(local);
    }
    return plan;
}

// Edges are half open: with two monitors of width 1920 side by side, x = 1920 belongs to the
// second. Where monitors overlap the lowest index wins. A point in a gap or outside the desktop
// gives 0, and so does an empty list, so the result may be used as an index just where the list is
// known to hold a monitor.
std::size_t screen_index_at(std::span<const core::DesktopRect> rects, std::int32_t x, std::int32_t y) {
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const auto& r = rects[i];
        if (r.x <= x && x < std::int64_t{r.x} + r.width && r.y <= y && y < std::int64_t{r.y} + r.height) return i;
    }
    return 0;
}

// Returns rectangles that do not overlap and together cover what no monitor shows. Take a 4480 by
// 1440 union with a 1920 by 1080 monitor at 0,0 and a 2560 by 1440 one at 1920,0. The edges are 0,
// 1080 and 1440; the upper band is covered, and the lower one yields a gap at 0,1080 of 1920 by
// 360.
std::vector<core::DesktopRect> plan_cache_gaps(std::uint32_t width, std::uint32_t height,
                                        const std::vector<core::DesktopRect>& local_rects) {
    // Split the union into bands at every monitor's top and bottom edge; in each band the
    // uncovered runs between the monitors crossing it are gaps.
    std::set<std::int64_t> edges = {0, height};
    // The set sorts the edges and drops duplicates, so monitors that share a top or bottom do not
    // produce empty bands.
    for (const auto& r : local_rects) {
        edges.insert(std::clamp<std::int64_t>(r.y, 0, height));
        edges.insert(std::clamp<std::int64_t>(std::int64_t{r.y} + r.height, 0, height));
    }
    std::vector<core::DesktopRect> gaps;
    // Neighbouring edges form a band, so the last edge starts none. The set holds at least 0,
    // which makes std::next valid; with a height of 0 it is the sole edge and there are no gaps.
    for (auto it = edges.begin(); std::next(it) != edges.end(); ++it) {
        const std::int64_t top = *it;
        const std::int64_t bottom = *std::next(it);
        std::vector<std::pair<std::int64_t, std::int64_t>> covered;
        for (const auto& r : local_rects) {
            // No monitor starts or ends inside a band, because its edges are in the set. A monitor
            // therefore covers the full height of a band or none of it, and this test needs no
            // partial case.
            if (r.y <= top && std::int64_t{r.y} + r.height >= bottom) covered.emplace_back(r.x, std::int64_t{r.x} + r.width);
        }
        // The sweep below goes from left to right and would report false gaps if the spans came in
        // monitor order.
        std::sort(covered.begin(), covered.end());
        std::int64_t x = 0;
        for (const auto& [left, right] : covered) {
            if (left > x) gaps.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(top),
                                          static_cast<std::uint32_t>(left - x), static_cast<std::uint32_t>(bottom - top)});
            // The maximum matters when monitors overlap. After a span from 0 to 1920, a nested one
            // from 100 to 500 must leave x at 1920; taking its right end would reopen covered
            // pixels as a gap.
            x = std::max(x, right);
        }
        // What remains to the right of the last monitor, or the whole band if no monitor crosses
        // it.
        if (x < width) gaps.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(top),
                                       static_cast<std::uint32_t>(width - x), static_cast<std::uint32_t>(bottom - top)});
    }
    return gaps;
}

// Copies one monitor from the screen into a bitmap of its own, without fetching pixels. When
// observed is null, the CPU observations are skipped and just the wall times are kept. The result
// has no trace and no capture id; callers add those.
Result<DeviceDdb> capture_device_ddb(const core::DesktopRect& monitor, DeviceRequestTiming* observed) {
    // The size is checked before the bitmap is allocated, which also bounds the signed casts made
    // for the screen copy.
    BRIVANTA_TRY_VOID(frozen_byte_length(monitor.width, monitor.height));
    // Starting with an empty bitmap means a failed allocation leaves nothing to free. If the copy
    // fails later, this object's destructor frees the bitmap.
    DeviceDdb ddb(monitor, nullptr);
    const auto start = core::qpc_now();
    BRIVANTA_TRY(ddb.bitmap, platform::DeviceBitmap::create(monitor.width, monitor.height));
    ddb.steps.ddb_allocate_ms = ms_since(start);
    std::optional<ThreadCpuObservation> observation;
    // The observation starts before the copy's first clock reading and ends after its last, so its
    // own cost falls outside bitblt_ms.
    if (observed) observation = begin_thread_cpu_observation();
    const auto copy_begin = core::qpc_now();
    auto copied = ddb.bitmap->copy_from_screen(physical(monitor), 0, 0);
    const auto copy_end = core::qpc_now();
    if (!copied) {
        // A failed copy has no envelope to store, but the observation already begun must still be
        // stopped before leaving.
        if (observation) stop_thread_cpu_observation(*observation);
        return copied.error();
    }
    ddb.steps.bitblt_ms = core::qpc_elapsed_ms(copy_begin, copy_end);
    if (observed) {
        observed->bitblt_cpu_envelope = end_thread_cpu_observation(std::move(*observation), copy_begin, copy_end);
        // The copy's reply already means the server has finished it, so the flush is an empty
        // step; it is observed all the same, and its envelope shows what observing costs.
        auto flush = begin_thread_cpu_observation();
        // The same reading serves as begin and end, which makes the interval exactly zero long.
        const auto flushed = core::qpc_now();
        observed->flush_cpu_envelope = end_thread_cpu_observation(std::move(flush), flushed, flushed);
    }
    return ddb;
}

// Takes over the device bitmaps and builds the display cache from them, either inside the display
// server or, with read_back_now or after a refused copy, from their pixels. start_qpc has two
// uses: it is the capture id in the traces and the origin of capture_ms. Callers must pass bounds
// that hold every monitor, or the call fails.
Result<DeferredDdbFreeze> compose_device_native_cache(std::vector<DeviceDdb> devices, const core::DesktopRect& bounds,
                                                      std::int32_t cursor_x, std::int32_t cursor_y,
                                                      std::int64_t start_qpc, bool read_back_now,
                                                      const CaptureSwitches& switches) {
    DeferredDdbFreeze freeze;
    freeze.capture_id = start_qpc;
    freeze.trace = switches.startup_trace;
    freeze.bounds = bounds;
    freeze.cursor_x = cursor_x;
    freeze.cursor_y = cursor_y;
    // The union needs its own check: monitors that are small one by one can span a very large
    // rectangle when they lie far apart.
    BRIVANTA_TRY_VOID(frozen_byte_length(bounds.width, bounds.height));
    // The gap plan is bounded by the monitor count and needs every monitor inside the union.
    constexpr std::int64_t kMaxI32 = std::numeric_limits<std::int32_t>::max();
    // The differences are taken in 64 bits and range-checked before the cast to unsigned. The
    // plain 32-bit subtractions that build local_rects below are in range because this test has
    // passed first.
    const auto inside = [&bounds](const core::DesktopRect& m) {
        const std::int64_t x = std::int64_t{m.x} - bounds.x, y = std::int64_t{m.y} - bounds.y;
        return x >= 0 && y >= 0 && x <= kMaxI32 && y <= kMaxI32 &&
               core::fits_within({static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), m.width, m.height},
                                  bounds.width, bounds.height);
    };
    // With at most 64 monitors there are at most 130 edges, so 129 bands with up to 65 gaps each.
    // That limits the length of the list passed to the fill.
    if (devices.empty() || devices.size() > 64 || std::int64_t{bounds.x} + bounds.width > kMaxI32 ||
        std::int64_t{bounds.y} + bounds.height > kMaxI32 ||
        !std::all_of(devices.begin(), devices.end(), [&](const DeviceDdb& d) { return inside(d.monitor); })) {
        return plain_capture_error("DDB 缓存空隙的物理边界、区域或几何预算无效");
    }
    for (const auto& device : devices) {
        freeze.monitors.push_back(device.monitor);
        freeze.local_rects.push_back({device.monitor.x - bounds.x, device.monitor.y - bounds.y, device.monitor.width,
                                      device.monitor.height});
    }
    // The index follows device order. The read-back works it out again from its own screens and
    // fails if the two differ.
    freeze.cursor_screen = screen_index_at(freeze.monitors, cursor_x, cursor_y);
    auto& timings = freeze.cache_timings;
    auto step = core::qpc_now();
    const auto gaps = plan_cache_gaps(bounds.width, bounds.height, freeze.local_rects);
    std::vector<platform::PhysicalRect> gap_rects;
    // Gaps do not overlap, so adding up their areas counts each pixel once. The number goes into
    // the trace and does not steer the fill.
    std::uint64_t gap_pixels = 0;
    for (const auto& gap : gaps) {
        gap_rects.push_back(physical(gap));
        gap_pixels += std::uint64_t{gap.width} * gap.height;
    }

    const auto regions = regions_of(freeze.local_rects);
    // Geometry is checked before the union bitmap is created, so a refused layout costs no
    // allocation.
    BRIVANTA_TRY_VOID(check_startup_geometry(bounds, regions));
    timings.gap_plan_ms = ms_since(step);
    if (!read_back_now) {
        // A failure to create or fill the union bitmap ends the freeze. Just a refused copy from a
        // device can lead on to the read-back route.
        BRIVANTA_TRY(auto union_bitmap, platform::DeviceBitmap::create(bounds.width, bounds.height));
        step = core::qpc_now();
        // A new pixmap has undefined contents, so each pixel must be written once. The gaps are
        // painted here and the monitors' areas are overwritten by the copies, which saves clearing
        // the whole union.
        BRIVANTA_TRY_VOID(union_bitmap->fill(gap_rects, 0x000000));
        timings.clear_ms = ms_since(step);
        step = core::qpc_now();
        Result<void> copied = core::ok();
        // The loop condition tests the last result, so the first refusal stops it and its error is
        // kept for the decision below.
        for (std::size_t i = 0; copied && i < devices.size(); ++i) {
            const auto& local = freeze.local_rects[i];
            copied = union_bitmap->copy_from(*devices[i].bitmap,
                                             {0, 0, static_cast<std::int32_t>(local.width), static_cast<std::int32_t>(local.height)},
                                             local.x, local.y);
        }
        timings.copy_ms = ms_since(step);
        if (copied) {
            // The filled bitmap itself becomes the cache, without another copy, and union_bitmap
            // is empty afterwards.
            BRIVANTA_TRY(freeze.native_cache,
                         StartupBitmap::from_black_gapped_ddb(std::move(union_bitmap), bounds, regions, switches));
            // Set on this path alone, so the read-back trace can tell a cleared cache from one
            // built out of pixels, for which it writes null.
            timings.gap_clear.emplace(gaps.size(), gap_pixels);
        } else if (!allows_capture_fallback(copied.error())) {
            return copied.error();
        } else if (freeze.trace) {
            // The display refused copying a device into the cache: the same device bitmaps are
            // read back now and the cache is built from their pixels; the desktop is not copied again.
            emit_cache_fallback_trace(freeze.capture_id, copied.error());
        }
    }
    // One test serves both ways to get here: the caller asked for the read-back, or the display
    // refused a copy.
    if (!freeze.native_cache) {
        // The capture time is not known yet, so 0 is passed. read_back_deferred_freeze replaces
        // elapsed_ms with the final value.
        auto early = read_back_devices(devices, cursor_x, cursor_y, 0);
        if (!early) return frozen_readback_error(early.error());
        // The crop rectangle is relative to the union and spans all of it, which brings the
        // separate screens into one image of the cache's size.
        BRIVANTA_TRY(auto whole, crop_frozen_desktop(early->frozen, {0, 0, bounds.width, bounds.height}));
        BRIVANTA_TRY(freeze.native_cache, StartupBitmap::from_pixels(bounds, regions, whole.pixels, switches));
        // Kept so that the deferred step can hand out these pixels without reading the devices a
        // second time.
        freeze.early_readback = std::move(*early);
    }
    const std::uint64_t cache_id = freeze.native_cache->bitmap().id();
    for (auto& device : devices) {
        // The device bitmaps are released after the read-back while the cache lives on. If both
        // were the same bitmap, that release would take the cache's contents with it.
        if (device.bitmap->id() == cache_id) return plain_capture_error("设备 DDB 原源与显示缓存不能相同");
        device.capture_id = freeze.capture_id;
        device.native_cache_bitmap_id = cache_id;
    }
    freeze.devices = std::move(devices);
    // Measured last, so on the fallback route this time includes reading the devices back.
    freeze.capture_ms = core::qpc_elapsed_ms(start_qpc, core::qpc_now());
    return freeze;
}

namespace {

nlohmann::ordered_json rect_json(const core::DesktopRect& r) { return nlohmann::ordered_json::array({r.x, r.y, r.width, r.height}); }

// A capture without timing gives JSON null, and so does a missing envelope, so absent measurements
// cannot be taken for zero.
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
    // The pairs hold addresses to avoid copying the envelopes. Hence the two dereferences: the
    // first reaches the optional, the second its value.
    for (const auto& [key, envelope] : {std::pair{"bitblt_cpu_envelope", &timing->bitblt_cpu_envelope},
                                        std::pair{"flush_cpu_envelope", &timing->flush_cpu_envelope}}) {
        t[key] = *envelope ? thread_cpu_envelope_json(**envelope) : nlohmann::ordered_json(nullptr);
    }
    return t;
}

// The device must carry a trace, since the optional is dereferenced unchecked; the caller tests it
// first.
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

// Has to run while the devices still own their bitmaps, because it asks each one for its id. The
// cache must exist as well.
void emit_device_readback_trace(const DeferredDdbFreeze& freeze, const DeviceReadback& readback, bool early) {
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    std::uint64_t source_bytes = 0;
    for (const auto& device : freeze.devices) {
        ids.push_back(std::to_string(device.bitmap->id()));
        source_bytes += frozen_byte_length(device.monitor.width, device.monitor.height).value_or(0);
    }
    const auto& cache = freeze.cache_timings;
    // Applies pick to the stored pair of rectangle count and pixel count, or gives null if no gaps
    // were cleared. It is generic because the picks return different types.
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
    // One screen copy was made per device, so the count equals the number of devices; a fixture
    // makes none.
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
    // The gaps lie outside the monitors by construction, so the number of screen pixels cleared is
    // a constant 0, or null when nothing was cleared.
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
Result<std::vector<FrozenDesktop>> split_readback_by_screens(const core::DesktopRect& bounds,
                                                             const std::vector<core::DesktopRect>& monitors,
                                                             std::span<const std::uint8_t> source) {
    // Row offsets are derived from the bounds, so a source of another length would be cut at the
    // wrong places. A 1920 by 1080 union needs exactly 8294400 bytes.
    BRIVANTA_TRY(const auto length, frozen_byte_length(bounds.width, bounds.height));
    if (source.size() != length) return plain_capture_error("DDB 读回源长度不符");
    // All monitors are planned first and their total is tested before any target memory is
    // reserved, so an oversized layout fails without allocating.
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

// Three clock readings bound two intervals: start to finish is the read from the display, finish
// to cpu_finish is splitting and building the screens. They are stored as readback_ms and copy_ms.
struct SingleReadback {
    std::int64_t start_qpc = 0, finish_qpc = 0, cpu_finish_qpc = 0;
    double readback_ms = 0, copy_ms = 0;
};

// Must run before captured.release(), because the bitmap's id is read here.
void emit_single_readback_trace(const DeferredDdbFreeze& freeze, const SingleReadback& readback) {
    const auto& captured = *freeze.captured;
    const auto& t = freeze.cache_timings;
    const std::string bitmap_id = std::to_string(captured.bitmap->id());
    nlohmann::ordered_json timings;
    // Steps with no counterpart on X11 (screen and memory contexts, flushes, detaching) take 0.
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, double>>{
             {"desktop_dc_ms", 0}, {"original_create_ms", t.original_create_ms}, {"original_clear_ms", t.clear_ms},
             {"desktop_bitblt_ms", t.desktop_bitblt_ms}, {"fixture_upload_ms", t.fixture_upload_ms}, {"source_flush_ms", 0},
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
    // The whole union is copied in one call however many monitors it has, unlike the route with a
    // bitmap per device.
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
    // Both levels can be empty: there may be no capture at all, or one whose bitmap has already
    // been released. A second read-back of the same freeze would therefore end here with an error.
    if (!freeze.captured || !freeze.captured->bitmap) return plain_capture_error("缺少本次原始 DDB");
    auto& captured = *freeze.captured;
    SingleReadback readback;
    readback.start_qpc = core::qpc_now();
    BRIVANTA_TRY(const auto pixels, captured.bitmap->read_back(physical({0, 0, freeze.bounds.width, freeze.bounds.height})));
    readback.finish_qpc = core::qpc_now();
    readback.readback_ms = core::qpc_elapsed_ms(readback.start_qpc, readback.finish_qpc);
    // Bounds and monitors are both in desktop coordinates here; the split works out the offsets
    // itself, so local_rects must not be passed instead.
    BRIVANTA_TRY(auto screens, split_readback_by_screens(freeze.bounds, freeze.monitors, pixels));
    BRIVANTA_TRY(auto frozen, build_frozen_screens(std::move(screens), freeze.cursor_x, freeze.cursor_y, freeze.capture_ms));
    // Bounds and cursor screen are worked out again from the split screens and compared with those
    // noted at capture time. A mismatch would mean that the cache and the CPU pixels describe
    // different layouts.
    if (frozen.bounds != freeze.bounds || frozen.cursor_screen != freeze.cursor_screen) {
        return plain_capture_error("DDB 读回后屏幕边界/顺序不符");
    }
    // Set before the release below, so that the drop record reports a completed read-back.
    captured.readback_completed = true;
    readback.cpu_finish_qpc = core::qpc_now();
    readback.copy_ms = core::qpc_elapsed_ms(readback.finish_qpc, readback.cpu_finish_qpc);
    if (captured.trace) emit_single_readback_trace(freeze, readback);
    captured.release();
    return frozen;
}

}  // namespace

// Takes the freeze by value, so it is used up whether or not the read succeeds; on an early error
// the destructors free the bitmaps. An empty device list is the mark of a single-bitmap freeze.
Result<FrozenScreens> read_back_deferred_freeze(DeferredDdbFreeze freeze) {
    if (freeze.devices.empty()) return read_back_single_ddb(freeze);
    if (freeze.dispatch) {
        // The flag is set before the join so that it is already in the statistics when the
        // workers' trace is written. The join comes before any device is read, and a failed join
        // ends the read-back.
        freeze.dispatch->stats.join_deferred_until_pending_finish = true;
        BRIVANTA_TRY_VOID(join_device_threads(*freeze.dispatch));
    }
    const bool early = freeze.early_readback.has_value();
    // Pixels read during the freeze are moved out and used as they are. Wrapping them in a Result
    // gives both branches the same type.
    BRIVANTA_TRY(auto readback, early ? Result<DeviceReadback>(std::move(*freeze.early_readback))
                                      : read_back_devices(freeze.devices, freeze.cursor_x, freeze.cursor_y,
                                                          freeze.capture_ms));
    // Needed above all for the early read-back, whose screens were built with a capture time of 0.
    readback.frozen.elapsed_ms = freeze.capture_ms;
    if (readback.frozen.bounds != freeze.bounds || readback.frozen.cursor_screen != freeze.cursor_screen) {
        return plain_capture_error("设备 DDB 读回后屏幕边界/顺序不符");
    }
    if (freeze.trace) {
        // The traces come after the layout check and before the release: a refused result writes
        // none of these records, and the bitmap ids can still be read.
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

namespace {

// A single-bitmap freeze of planned monitors, before its union bitmap exists.
DeferredDdbFreeze single_ddb_freeze(std::vector<core::DesktopRect> monitors, const DdbScreenPlan& plan,
                                    std::int64_t capture_id, const CaptureSwitches& switches) {
    // The devices list stays empty, which later selects the single-bitmap read-back. Cursor,
    // strategy and capture are left for the caller to fill in.
    DeferredDdbFreeze freeze;
    freeze.capture_id = capture_id;
    freeze.trace = switches.startup_trace;
    freeze.bounds = plan.bounds;
    freeze.monitors = std::move(monitors);
    freeze.local_rects = plan.local_rects;
    return freeze;
}

// Relative to the union bitmap, so it starts at 0,0 even if the union starts elsewhere on the
// desktop.
platform::PhysicalRect whole_union(const DeferredDdbFreeze& freeze) {
    return physical({0, 0, freeze.bounds.width, freeze.bounds.height});
}

// The union bitmap painted black first: whatever no monitor shows stays black.
Result<std::unique_ptr<platform::DeviceBitmap>> black_union_bitmap(DeferredDdbFreeze& freeze) {
    // The read-back takes the union in one piece.
    BRIVANTA_TRY_VOID(frozen_byte_length(freeze.bounds.width, freeze.bounds.height));
    auto& timings = freeze.cache_timings;
    auto step = core::qpc_now();
    BRIVANTA_TRY(auto capture, platform::DeviceBitmap::create(freeze.bounds.width, freeze.bounds.height));
    timings.original_create_ms = ms_since(step);
    step = core::qpc_now();
    // The span below points at this local, so it has to live until the fill returns.
    const auto whole = whole_union(freeze);
    BRIVANTA_TRY_VOID(capture->fill(std::span(&whole, 1), 0x000000));
    timings.clear_ms = ms_since(step);
    return capture;
}

// Copies the filled union bitmap into the native display cache and keeps it as the freeze's
// capture until the read-back. The cache is an independent copy: the first surface may keep it
// after the capture bitmap is read back and freed.
Result<void> attach_single_ddb_cache(DeferredDdbFreeze& freeze, std::unique_ptr<platform::DeviceBitmap> capture,
                                     const CaptureSwitches& switches) {
    // Two bitmaps of the union's size exist from here until the read-back releases the capture.
    auto& timings = freeze.cache_timings;
    const auto whole = whole_union(freeze);
    auto step = core::qpc_now();
    BRIVANTA_TRY(auto cache, platform::DeviceBitmap::create(freeze.bounds.width, freeze.bounds.height));
    timings.create_ms = ms_since(step);
    step = core::qpc_now();
    BRIVANTA_TRY_VOID(cache->copy_from(*capture, whole, 0, 0));
    timings.copy_ms = ms_since(step);
    step = core::qpc_now();
    BRIVANTA_TRY(freeze.native_cache,
                 StartupBitmap::from_ddb(std::move(cache), freeze.bounds, regions_of(freeze.local_rects), switches));
    timings.detach_validate_ms = ms_since(step);
    // The id is asked of the stored cache, since the local pointer was moved into it.
    const std::uint64_t cache_id = freeze.native_cache->bitmap().id();
    // Made after the cache because it needs the cache's id. From here on the freeze owns the
    // capture and frees it even if the caller gives up.
    freeze.captured.emplace(std::move(capture), freeze.capture_id, cache_id, freeze.trace);
    // Asked through the freeze, as capture itself is empty after the move. Equal ids would mean
    // that releasing the capture also destroys the cache.
    if (freeze.captured->bitmap->id() == cache_id) return plain_capture_error("DDB 原源与显示缓存不能相同");
    return core::ok();
}

}  // namespace

// Freezes the desktop with one screen copy. The layout and the cursor are read before the copy,
// and they are what the read-back is checked against.
Result<DeferredDdbFreeze> freeze_desktop_through_single_ddb(const CaptureSwitches& switches) {
    const auto start = core::qpc_now();
    // The start time is also the capture id, so a clock value below 1 is refused before any work
    // is done.
    if (start < 1) return plain_capture_error("DDB 捕获时钟无效");
    BRIVANTA_TRY(auto monitors, enumerate_monitor_rects());
    BRIVANTA_TRY(const auto plan, plan_ddb_screens(monitors));
    auto freeze = single_ddb_freeze(std::move(monitors), plan, start, switches);
    freeze.requested_strategy = requested_strategy_name(switches.requested_strategy);
    BRIVANTA_TRY(const auto cursor, platform::cursor_position());
    freeze.cursor_x = cursor.x;
    freeze.cursor_y = cursor.y;
    freeze.cursor_screen = screen_index_at(freeze.monitors, cursor.x, cursor.y);
    BRIVANTA_TRY(auto capture, black_union_bitmap(freeze));
    const auto step = core::qpc_now();
    // The source keeps the union's desktop position while the target starts at 0,0. This is the
    // shift that local_rects describes.
    BRIVANTA_TRY_VOID(capture->copy_from_screen(physical(plan.bounds), 0, 0));
    freeze.cache_timings.desktop_bitblt_ms = ms_since(step);
    BRIVANTA_TRY_VOID(attach_single_ddb_cache(freeze, std::move(capture), switches));
    freeze.capture_ms = core::qpc_elapsed_ms(start, core::qpc_now());
    return freeze;
}

// Sends given screens through the same union bitmap, cache and read-back as a real capture, with
// uploads in place of the screen copy. Metadata and pixel lengths are checked before the first
// bitmap is made.
Result<DeferredDdbFreeze> freeze_fixture_through_ddb(FrozenScreens fixture, const CaptureSwitches& switches) {
    // The fixture runs where a capture would: the thread's device workers are not kept after it.
    struct ReclaimWorkers {
        // Runs on each way out of the function, including the error returns.
        ~ReclaimWorkers() { reclaim_device_worker(); }
    } reclaim;
    const auto start = core::qpc_now();
    std::vector<core::DesktopRect> rects;
    for (const auto& screen : fixture.screens) rects.push_back(screen.bounds());
    BRIVANTA_TRY(const auto plan, plan_ddb_screens(rects));
    // Besides comparing bounds, this proves that cursor_screen is a valid index, which the lookup
    // of rects further down depends on.
    if (plan.bounds != fixture.bounds || fixture.cursor_screen >= rects.size() ||
        !compact_layout_fits(plan.bounds, plan.total_bytes).fits) {
        return plain_capture_error("DDB fixture 的元数据或紧凑预算不符");
    }
    // All lengths are checked before the first upload, so a bad screen is refused without leaving
    // a partly filled bitmap.
    for (const auto& screen : fixture.screens) {
        const auto length = frozen_byte_length(screen.bounds().width, screen.bounds().height);
        if (!length || screen.image().pixels.size() != *length) {
            return plain_capture_error("DDB fixture 原始 BGRA 不可用或长度不符");
        }
    }
    // Taken after the checks, so the id differs from start; capture_ms is still counted from
    // start.
    const auto capture_id = core::qpc_now();
    if (capture_id < 1) return plain_capture_error("DDB fixture 时钟无效");
    // The rectangles are copied, not moved, because the uploads and the cursor check still need
    // them.
    auto freeze = single_ddb_freeze(rects, plan, capture_id, switches);
    freeze.requested_strategy = "fixture";
    freeze.fixture = true;
    BRIVANTA_TRY(auto capture, black_union_bitmap(freeze));
    const auto step = core::qpc_now();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const auto& local = plan.local_rects[i];
        BRIVANTA_TRY_VOID(capture->upload(fixture.screens[i].image().pixels, local.width, local.height, local.x, local.y));
    }
    freeze.cache_timings.fixture_upload_ms = ms_since(step);
    const std::size_t cursor_screen = fixture.cursor_screen;
    fixture.screens.clear();  // uploaded: the CPU copies are not needed any more
    BRIVANTA_TRY_VOID(attach_single_ddb_cache(freeze, std::move(capture), switches));

    // The cursor screen must be found again from its own centre.
    const auto& current = rects[cursor_screen];
    // A screen at x = -1920 with width 1920 has its centre at -960. The sum is made in 64 bits and
    // tested before it is narrowed.
    const std::int64_t centre_x = std::int64_t{current.x} + current.width / 2;
    const std::int64_t centre_y = std::int64_t{current.y} + current.height / 2;
    if (centre_x > std::numeric_limits<std::int32_t>::max()) return plain_capture_error("fixture 横坐标溢出");
    if (centre_y > std::numeric_limits<std::int32_t>::max()) return plain_capture_error("fixture 纵坐标溢出");
    freeze.cursor_x = static_cast<std::int32_t>(centre_x);
    freeze.cursor_y = static_cast<std::int32_t>(centre_y);
    // The search returns the first screen that contains the point. If screen 0 covers the centre
    // of screen 1, the result is 0 rather than 1, and the fixture is refused because the read-back
    // could not settle on the same screen.
    if (screen_index_at(rects, freeze.cursor_x, freeze.cursor_y) != cursor_screen) {
        return plain_capture_error("DDB fixture 当前屏幕不唯一或顺序不符");
    }
    freeze.cursor_screen = cursor_screen;
    freeze.capture_ms = core::qpc_elapsed_ms(start, core::qpc_now());
    return freeze;
}

Result<DeferredDdbFreeze> freeze_desktop_through_ddbs(const CaptureSwitches& switches) {
    // A layout that changed since the reservation leaves bitmaps of sizes nobody asks for.
    struct DropReserved {
        // Declared before the other locals and so destroyed after them. The reserved bitmaps are
        // dropped on success and on error alike.
        ~DropReserved() { platform::DeviceBitmap::drop_reserved(); }
    } drop_reserved;
    const auto start = core::qpc_now();
    BRIVANTA_TRY(const auto devices, enumerate_display_devices());
    std::vector<core::DesktopRect> rects;
    for (const auto& device : devices) rects.push_back(device.rect);
    const auto bounds = monitor_union_bounds(rects);
    if (!bounds) return plain_capture_error("虚拟桌面尺寸无效");
    // The cursor is read before the captures are dispatched, so its position belongs to the moment
    // the freeze begins.
    BRIVANTA_TRY(const auto cursor, platform::cursor_position());
    BRIVANTA_TRY(auto dispatch, dispatch_device_freeze(devices, true, switches));
    std::vector<DeviceDdb> ddbs;
    for (auto& capture : dispatch.captures) {
        // This route needs a bitmap for each device; a capture without one is an error, not a
        // reason to fall back.
        if (!capture.bitmap) return plain_capture_error("延后读回任务返回了 CPU 像素");
        std::optional<DeviceDdbTrace> trace;
        // Trace data is attached just where the request was timed. Devices without it are dropped
        // silently and get no screen record.
        if (capture.request_timing) trace = DeviceDdbTrace{capture.trace, capture.request_timing};
        ddbs.emplace_back(capture.trace.device.rect, std::move(capture.bitmap), capture.ddb_steps, std::move(trace));
    }
    // Their bitmaps have been moved into ddbs, so the emptied entries are removed before dispatch
    // is stored in the freeze.
    dispatch.captures.clear();
    BRIVANTA_TRY(auto freeze,
                 compose_device_native_cache(std::move(ddbs), *bounds, cursor.x, cursor.y, start, false, switches));
    // The freeze keeps the dispatch so that the read-back can join the threads and trace their
    // statistics.
    freeze.dispatch = std::move(dispatch);
    freeze.requested_strategy = requested_strategy_name(switches.requested_strategy);
    return freeze;
}

// Prepares the sizes that freeze_desktop_through_ddbs will need: one bitmap per monitor and one
// for the union. Monitors of 1920 by 1080 and 2560 by 1440 side by side lead to three
// reservations, the last of 4480 by 1440. An error part way leaves the earlier reservations in
// place.
Result<void> reserve_device_freeze_bitmaps() {
    BRIVANTA_TRY(const auto devices, enumerate_display_devices());
    std::vector<core::DesktopRect> rects;
    for (const auto& device : devices) {
        BRIVANTA_TRY_VOID(platform::DeviceBitmap::reserve(device.rect.width, device.rect.height));
        rects.push_back(device.rect);
    }
    const auto bounds = monitor_union_bounds(rects);
    if (!bounds) return plain_capture_error("虚拟桌面尺寸无效");
    return platform::DeviceBitmap::reserve(bounds->width, bounds->height);
}

// Gives each desktop position a repeatable opaque colour. At 0,0 blue is 97 + 30 = 127, green 503
// % 151 + 40 = 90 and red 701 % 131 + 50 = 96, which packs to 0xff605a7f. Blue stays within 30 to
// 200, green within 40 to 190 and red within 50 to 180, so no channel spills into the next and no
// pixel equals the black of the gaps.
std::uint32_t fixture_pixel(std::int32_t x, std::int32_t y) {
    // Widened so that the products below cannot overflow; wrap_i32 then brings the sums back to 32
    // bits. A signed overflow in the products themselves would be undefined behaviour.
    const std::int64_t wx = x, wy = y;
    const auto blue = static_cast<std::uint32_t>(positive_mod(wrap_i32(wx + 97), 171) + 30);
    const auto green = static_cast<std::uint32_t>(positive_mod(wrap_i32(3 * wx + 11 * wy + 503), 151) + 40);
    const auto red = static_cast<std::uint32_t>(positive_mod(wrap_i32(13 * wx + 5 * wy + 701), 131) + 50);
    return 0xff000000u | red << 16 | green << 8 | blue;
}

// Builds a device bitmap from the pattern instead of the screen. It carries no trace, so releasing
// it writes no record.
Result<DeviceDdb> create_fixture_device_ddb(const core::DesktopRect& rect) {
    BRIVANTA_TRY(const auto length, frozen_byte_length(rect.width, rect.height));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(length));
    for (std::uint32_t row = 0; row < rect.height; ++row) {
        for (std::uint32_t column = 0; column < rect.width; ++column) {
            // The pattern follows desktop coordinates, not the bitmap's own, so it runs on across
            // neighbouring monitors and a monitor placed at the wrong offset shows different
            // colours.
            const auto value = fixture_pixel(wrap_i32(std::int64_t{rect.x} + column), wrap_i32(std::int64_t{rect.y} + row));
            // The row is widened before multiplying. In a bitmap 10 pixels wide, row 2 and column
            // 3 give (20 + 3) * 4 = 92.
            std::uint8_t* p = &pixels[(std::size_t{row} * rect.width + column) * 4];
            // The lowest byte of the value is blue, so writing upwards from it gives the B, G, R
            // order of the buffer; 0xff605a7f is stored as 7f, 5a, 60.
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

}  // namespace brivanta::grab
