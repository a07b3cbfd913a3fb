#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "grab/capture_switches.hpp"
#include "grab/fast_capture.hpp"
#include "grab/screen_copy.hpp"
#include "grab/thread_cpu_observation.hpp"
#include "platform/device_bitmap.hpp"

namespace brivanta::grab {

// One display device: a monitor of the root with the name the display gives it.
struct DisplayDevice {
    std::string name;
    core::DesktopRect rect;

    friend bool operator==(const DisplayDevice&, const DisplayDevice&) = default;
};

// The monitors as display devices, in enumeration order, each rectangle listed once. Names must
// be non-empty and shorter than 32 bytes, sides within 1..16384.
Result<std::vector<DisplayDevice>> enumerate_display_devices();

// What the "startup_gdi_device_screen" record shows of one device capture. On X11 the device
// context is the root window: its origin is 0 and a device's pixels are read at the device's own
// position, so the source origin is the physical origin and the clip is the device rectangle.
struct DeviceScreenTrace {
    DisplayDevice device;
    double device_dc_and_mapping_ms = 0;
    ScreenTiming timing;
};

// When one device request moved through its thread (start-up trace only; `core::qpc_now`
// counts). X11 has no per-thread DPI awareness: the switch at the capture's start is empty, so
// the DPI interval is the instant of entering the capture, and a pre-created worker has no
// restore to time once idle (its idle-restore values stay null).
struct DeviceRequestTiming {
    std::int64_t thread_id = 0;
    bool precreated_worker = false;
    std::optional<std::int64_t> dispatch_qpc, worker_receive_qpc;
    std::int64_t capture_enter_qpc = 0;  // also the start of the DPI switch
    std::int64_t dpi_end_qpc = 0;
    std::int64_t capture_return_qpc = 0;
    std::optional<std::int64_t> idle_dpi_restore_begin_qpc, idle_dpi_restore_end_qpc;
    // Deferred copies: the thread's CPU around the server copy and around its flush.
    std::optional<ThreadCpuEnvelope> bitblt_cpu_envelope, flush_cpu_envelope;
};

// The steps of one deferred device copy. A server copy is one checked request whose reply means
// the copy is done, so there is no separate flush, and a pixmap is not tied to a context that
// would need detaching: those two stay 0.
struct DeviceDdbSteps {
    double ddb_allocate_ms = 0, bitblt_ms = 0, gdi_flush_ms = 0, detach_and_device_dc_release_ms = 0;
};

// One device's copy: opaque pixels, or (deferred) a device bitmap still on the display server.
struct DeviceCapture {
    std::optional<FrozenDesktop> screen;
    std::unique_ptr<platform::DeviceBitmap> bitmap;
    DeviceScreenTrace trace;
    DeviceDdbSteps ddb_steps;                           // deferred copies
    std::optional<DeviceRequestTiming> request_timing;  // when tracing
};

// The statistics of one dispatch, for the "startup_gdi_device_workers" record.
struct DeviceDispatchStats {
    std::uint64_t available_precreated_count = 0, precreated_worker_count = 0, fresh_worker_count = 0,
                  unused_precreated_count = 0;
    double prewarm_startup_ms = 0, dispatch_wall_ms = 0, main_capture_wall_ms = 0, result_wait_wall_ms = 0,
           join_wall_ms = 0, post_validate_wall_ms = 0;
    std::optional<std::int64_t> join_begin_qpc, join_end_qpc;
    bool join_deferred_until_pending_finish = false;
    bool all_device_threads_joined = false;
};

// Device threads: the idle pre-created workers of a thread's warm-up slot (also in transit
// between threads), or the threads of a dispatch not joined yet.
class DeviceWorkers {
public:
    struct Worker;
    DeviceWorkers();
    DeviceWorkers(DeviceWorkers&&) noexcept;
    DeviceWorkers& operator=(DeviceWorkers&&) noexcept;
    ~DeviceWorkers();

    std::size_t size() const;

    std::vector<Worker> workers;
    double prewarm_startup_ms = 0;
};

struct DeviceFreeze {
    std::vector<DeviceCapture> captures;  // in device order
    DeviceDispatchStats stats;
    DeviceWorkers threads;  // dispatched, not joined yet
    bool trace = false;     // the start-up trace was on for the dispatch: the join is timed too
};

// Copies one device on the calling thread: into opaque pixels, or with `deferred` into a device
// bitmap whose read-back comes later. With the start-up trace on it times the request.
Result<DeviceCapture> capture_device(const DisplayDevice& device, bool deferred,
                                     const CaptureSwitches& switches);

// How a warm-up ended when the standby process may still become ready: done, or left off
// (`left_off` says why), which only means the capture sets the display up itself when it comes.
// An error is a hard failure the standby process must not become ready after: device workers
// that could not be confirmed ready, or not shut down again.
struct Prewarm {
    std::optional<core::Error> left_off;
};
using PrewarmResult = Result<Prewarm>;

// Starts one "brivanta-device-ready" worker for every monitor after the first. Each opens its
// display connection, answers ready within 5 seconds, then waits, holding no pixels, for the one
// device it will copy. The calling thread keeps them, replacing (and shutting down) older ones.
// With the device self-check switched on the display devices must match `monitors`, and the
// black device-bitmap self-check runs for the first device here ("main") and for each other
// device on its worker ("secondary") before that worker answers ready.
PrewarmResult spawn_device_ready_workers(const std::vector<core::DesktopRect>& monitors,
                                         const CaptureSwitches& switches);

// The standby process warms up on one thread and freezes on another: these move the workers.
DeviceWorkers take_precreated_device_workers();
void store_precreated_device_workers(DeviceWorkers workers);

// Shuts down the pre-created workers the calling thread still holds.
void reclaim_device_worker();

// The standby warm-up: a one-pixel copy opens this thread's display connection and, for several
// monitors under the "auto" strategy, the device workers are pre-created (for one monitor too
// when the self-check is requested, which then proves that monitor's device).
PrewarmResult prewarm_gdi_capture(const CaptureSwitches& switches);

// Copies every device at once: device 0 on the calling thread, the others on the thread's
// pre-created workers and, once none is left, on fresh "brivanta-device-gdi" threads. Unused
// workers are shut down and the devices are revalidated against the display once every copy is
// in. The threads are left to `join_device_threads` (joined already when the dispatch fails).
Result<DeviceFreeze> dispatch_device_freeze(const std::vector<DisplayDevice>& devices, bool deferred,
                                            const CaptureSwitches& switches);

// Joins the dispatch's threads; a thread that ended abnormally is an error.
Result<void> join_device_threads(DeviceFreeze& freeze);

// The CPU-pixel dispatch, joined at once.
Result<DeviceFreeze> capture_devices_now(const std::vector<DisplayDevice>& devices,
                                         const CaptureSwitches& switches);

void emit_device_screen_trace(const DeviceScreenTrace& trace, std::size_t index);
void emit_device_workers_trace(const DeviceDispatchStats& stats);

}  // namespace brivanta::grab
