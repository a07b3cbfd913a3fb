#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "grab/device_workers.hpp"
#include "grab/fast_capture.hpp"
#include "grab/startup_bitmap.hpp"
#include "platform/device_bitmap.hpp"

namespace brivanta::grab {

// What a traced device copy shows in its "startup_gdi_device_ddb_screen" record.
struct DeviceDdbTrace {
    DeviceScreenTrace screen;
    std::optional<DeviceRequestTiming> request;
};

// The capture of one monitor whose pixels stay in the display server until read back. Dropping
// it frees the bitmap; a traced capture then writes its "startup_device_ddb_drop" record.
struct DeviceDdb {
    DeviceDdb(core::DesktopRect monitor, std::unique_ptr<platform::DeviceBitmap> bitmap, DeviceDdbSteps steps = {},
              std::optional<DeviceDdbTrace> trace = std::nullopt);
    DeviceDdb(DeviceDdb&&) noexcept = default;
    // Not assignable: overwriting a capture would free its bitmap without the drop record.
    DeviceDdb& operator=(DeviceDdb&&) = delete;
    ~DeviceDdb();

    // Frees the bitmap now (the drop); nothing when it is already gone.
    void release();

    core::DesktopRect monitor;
    std::unique_ptr<platform::DeviceBitmap> bitmap;
    bool readback_completed = false;
    // Set once the native display cache is built: the freeze's id and the cache's bitmap id.
    std::int64_t capture_id = 0;
    std::uint64_t native_cache_bitmap_id = 0;
    DeviceDdbSteps steps;
    std::optional<DeviceDdbTrace> trace;  // traced screen copies; never fixture devices
};

// The whole union copied into one device bitmap (the single-bitmap path), kept until read back.
// Dropping it frees the bitmap; a traced capture then writes its "startup_ddb_drop" record.
struct CapturedDdb {
    CapturedDdb(std::unique_ptr<platform::DeviceBitmap> union_bitmap, std::int64_t id, std::uint64_t cache_id,
                bool traced);
    CapturedDdb(CapturedDdb&&) noexcept = default;
    CapturedDdb& operator=(CapturedDdb&&) = delete;  // as for `DeviceDdb`
    ~CapturedDdb();

    void release();

    std::unique_ptr<platform::DeviceBitmap> bitmap;
    std::int64_t capture_id = 0;
    std::uint64_t native_cache_bitmap_id = 0;
    std::uint64_t source_bytes = 0;
    bool readback_completed = false;
    bool trace = false;
};

// Device bitmaps read back into opaque screens, with when that happened.
struct DeviceReadback {
    FrozenScreens frozen;
    std::int64_t start_qpc = 0, finish_qpc = 0;
    double readback_ms = 0;
};

// How the native display cache of the device path was composed on the server.
struct NativeCacheTimings {
    double gap_plan_ms = 0, clear_ms = 0, copy_ms = 0;
    // The single-bitmap path: the union bitmap, its screen copy, the cache and its validation.
    double original_create_ms = 0, desktop_bitblt_ms = 0, create_ms = 0, detach_validate_ms = 0;
    // A fixture's pixels uploaded instead of the screen copy.
    double fixture_upload_ms = 0;
    // The black gaps painted: present only when the cache was composed on the server.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> gap_clear;  // rectangles, pixels
};

// A device-bitmap freeze awaiting its read-back.
struct DeferredDdbFreeze {
    core::DesktopRect bounds;
    std::vector<core::DesktopRect> monitors;
    std::vector<core::DesktopRect> local_rects;
    // The one bitmap of the whole union shown before the CPU image exists: built on the server
    // from the device bitmaps with its gaps painted black, or from CPU pixels as the fallback.
    std::shared_ptr<StartupBitmap> native_cache;
    // Declared after the cache so that an abandoned freeze frees them first, as the read-back does.
    std::vector<DeviceDdb> devices;
    std::optional<CapturedDdb> captured;  // the single-bitmap path instead of devices
    std::optional<DeviceReadback> early_readback;  // present when the cache came from CPU pixels
    // The device threads of the freeze, joined before the read-back.
    std::optional<DeviceFreeze> dispatch;
    std::int32_t cursor_x = 0;
    std::int32_t cursor_y = 0;
    // The monitor holding the cursor, 0 when none does: the read-back's screens must agree.
    std::size_t cursor_screen = 0;
    double capture_ms = 0;
    // The capture's identity in trace records: the counter value when it started.
    std::int64_t capture_id = 0;
    NativeCacheTimings cache_timings;
    const char* requested_strategy = "auto";  // "fixture" / "device-fixture" for the fixtures
    bool fixture = false;                     // pixels uploaded instead of copied from the screen
    bool trace = false;                       // the start-up trace was on when it was made
};

// The monitors of a device-bitmap freeze: their union and where each lies in it.
struct DdbScreenPlan {
    core::DesktopRect bounds;
    std::uint64_t total_bytes = 0;          // 4 × width × height summed over the monitors
    std::vector<core::DesktopRect> local_rects;    // relative to `bounds`, in the monitors' order
};

// Plans the monitors: a union at most 16384 a side whose edges fit i32, every monitor inside it
// and passing the frozen size rule, all of them together at most 256 MiB.
Result<DdbScreenPlan> plan_ddb_screens(std::span<const core::DesktopRect> monitors);

// The first rectangle holding the point (right and bottom edges excluded); 0 when none does.
std::size_t screen_index_at(std::span<const core::DesktopRect> rects, std::int32_t x, std::int32_t y);

// The rectangles of the union (width × height, cache coordinates) that no monitor covers.
std::vector<core::DesktopRect> plan_cache_gaps(std::uint32_t width, std::uint32_t height,
                                        const std::vector<core::DesktopRect>& local_rects);

// Copies one monitor of the screen into a new device bitmap. With `observed` (a traced request)
// the thread's CPU is observed around the copy and its flush.
Result<DeviceDdb> capture_device_ddb(const core::DesktopRect& monitor, DeviceRequestTiming* observed = nullptr);

// Builds the native display cache: a union-sized bitmap, gaps black, every device copied to its
// place; with `read_back_now` (or when the display refuses a device copy) from the devices' CPU
// pixels instead. With the start-up trace on, a refused copy writes the
// "startup_device_ddb_cache_fallback" record and the read-back writes its records; the fixtures
// compose with it off.
Result<DeferredDdbFreeze> compose_device_native_cache(std::vector<DeviceDdb> devices, const core::DesktopRect& bounds,
                                                      std::int32_t cursor_x, std::int32_t cursor_y,
                                                      std::int64_t start_qpc, bool read_back_now,
                                                      const CaptureSwitches& switches);

// Turns the freeze into opaque BGRA screens after joining its device threads (or from its single
// union bitmap, split into screens); the captured bitmaps are released afterwards. With the start-up trace on it writes the "startup_gdi_device_workers"
// record of the dispatch, one "startup_gdi_device_ddb_screen" record per traced device, then the
// "startup_ddb_readback" record, and each traced device's drop record as its bitmap is freed.
Result<FrozenScreens> read_back_deferred_freeze(DeferredDdbFreeze freeze);

// The whole desktop through one device bitmap of the monitors' union: painted black, the screen
// copied in, an independent copy made as the native display cache.
Result<DeferredDdbFreeze> freeze_desktop_through_single_ddb(const CaptureSwitches& switches);

// Known screens through the single-bitmap path instead of the desktop: their pixels are uploaded
// into the union bitmap (gaps black), which then goes through the same cache and read-back as a
// real freeze. The stated bounds must be the screens' union; the cursor is put at the centre of
// the stated cursor screen. The calling thread's pre-created device workers are shut down.
Result<DeferredDdbFreeze> freeze_fixture_through_ddb(FrozenScreens fixture, const CaptureSwitches& switches);

// The whole desktop through device bitmaps: one copy per display device, dispatched like the
// device shape of the freeze (pre-created workers first), then the native display cache. The
// threads are joined only at the read-back.
// Bitmaps set aside for its reservations that it did not take are freed when it returns.
Result<DeferredDdbFreeze> freeze_desktop_through_ddbs(const CaptureSwitches& switches);

// For a process that waits before its capture: reserves (`platform::DeviceBitmap::reserve`) one
// device bitmap per display device and the union bitmap of the current layout, so that the next
// `freeze_desktop_through_ddbs` copies into pixels the display has already written once.
Result<void> reserve_device_freeze_bitmaps();

// The fixture pattern's expected BGRA value (alpha 255) at a physical pixel.
std::uint32_t fixture_pixel(std::int32_t x, std::int32_t y);

// A device bitmap of `rect` filled with the fixture pattern (alpha bytes deliberately not 255).
Result<DeviceDdb> create_fixture_device_ddb(const core::DesktopRect& rect);

}  // namespace brivanta::grab
