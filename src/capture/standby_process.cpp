/*
 * Keeps a capture process warmed up and idle until one request arrives, then runs that capture.
 * run_capture_standby checks the resident program, spawns the controller and calls
 * run_standby_process, which opens the channel, warms up, waits and validates the request. The
 * shared state is one StandbyInstance on the stack: it is filled before and during the wait and
 * handed to the capture run as its hooks only afterwards, and from then on its mutex guards the
 * notice, cursor and timing fields. A stop counts as a normal end, not as a failure.
 */
#include "capture/standby_process.hpp"

#include <poll.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <mutex>

#include "capture/capture_failure.hpp"
#include "capture/standby_wake_timing.hpp"
#include "core/time.hpp"
#include "grab/device_bitmaps.hpp"
#include "grab/device_workers.hpp"
#include "grab/startup_trace.hpp"
#include "settings/quick_action_recipe.hpp"

namespace brivanta::capture {

namespace {

core::Error standby_error(std::string text) { return core::Error::untranslated(core::ErrorKind::bad_input, std::move(text)); }

// Accepts one optional leading plus and then needs the whole text to be a number that fits T.
// "+42" gives 42, while an empty text, "42x" (parsing stops before the x) and "4294967296" for a
// 32-bit T are errors.
template <class T>
core::Result<T> parse_number(const std::string& text) {
    std::string_view digits = text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return standby_error("invalid digit found in string: " + text);
    }
    return value;
}

}  // namespace

// One standby instance as the capture run sees it: the hooks of the run, over the controller, the
// channel and the resident process.
class StandbyInstance final : public StandbyHooks {
public:
    StandbyIdentity identity;
    grab::CaptureSwitches switches;
    FirstSurfaceSwitches surface_switches;
    bool dxgi_backend = false;  // BRIVANTA_CAPTURE_BACKEND is "dxgi"
    // BRIVANTA_STARTUP_TRACE or BRIVANTA_TRAY_DISPATCH_TRACE: the wake-up's record is written.
    bool collect_timing = false;
    std::unique_ptr<StandbyController> controller;
    std::optional<platform::ProcessWatch> resident;
    std::optional<StandbyChannel> channel;
    StandbyReady ready;
    std::optional<grab::CursorWorkerSlot> cursor_worker;
    // The slot stays filled after it is taken, because the run holds a pointer into it; this flag
    // alone marks it as gone.
    bool cursor_taken = false;
    bool notice_sent = false;
    bool consumed = false;
    WakeTiming timing;
    std::mutex mutex;

    void flush_wake_timing() override {
        std::lock_guard lock(mutex);
        // The flag is tested and cleared under the lock, so two threads that call at once still
        // give one record.
        if (!timing.pending) return;
        timing.pending = false;
        grab::emit_startup_trace_line(wake_timing_record(timing, ready.transport));
    }

    // Stopped: the resident ended, the controller stopped, or the block says stop.
    core::Result<bool> stopped() {
        // A failed look at the resident is passed on as an error, not read as a stop. This test
        // takes no lock, so the hooks can call it before they lock the mutex.
        if (resident) {
            BRIVANTA_TRY(bool ended, resident->ended());
            if (ended) return true;
        }
        if (controller->stopping()) return true;
        return channel && stop_set(channel->block());
    }

    core::Result<void> ensure_active() override {
        BRIVANTA_TRY(bool stop, stopped());
        if (stop) return standby_cancelled();
        return core::ok();
    }

    core::Result<bool> notify_capture_started() override {
        BRIVANTA_TRY_VOID(ensure_active());
        std::lock_guard lock(mutex);
        if (notice_sent) return standby_error("本次截图启动通知已发送");
        auto sent = controller->send({StandbyCommandKind::CaptureStarted});
        if (!sent) return standby_error("待命控制线程启动通知通道已关闭");
        // Set only after a successful send, so a failed one can be tried again.
        notice_sent = true;
        return true;
    }

    core::Result<void> wait_foreground_complete() override {
        BRIVANTA_TRY_VOID(ensure_active());
        {
            // The lock is held for the stamp alone: the wait below can be long, and pass_gate
            // takes the same non-recursive mutex.
            std::lock_guard lock(mutex);
            timing.foreground_gate_begin_qpc = core::qpc_now();
        }
        if (ready.transport == StandbyTransport::WindowOnlyFallback || !channel) return pass_gate(0);
        platform::NamedEvent* events[] = {&channel->foreground_complete};
        BRIVANTA_TRY(auto woke, platform::wait_for_events(events, resident ? resident->fd() : -1));
        // A wake is no proof of a grant: a stop, the resident's end and a block that no longer
        // matches are ruled out before the grant is read.
        BRIVANTA_TRY_VOID(ensure_active());
        if (woke.process_ended) return standby_cancelled();
        if (!check_standby_block(channel->block(), identity, ready.standby_window)) {
            return standby_error("前台完成门 IPC 绑定失效");
        }
        const auto grant = std::atomic_ref<std::uint32_t>(channel->block().foreground_grant).load();
        // Both 1 and 2 open the gate and the value is kept for the trace record; 0 after the event
        // is an error. The path without a channel passes with 0 instead.
        if (grant != 1 && grant != 2) return standby_error("前台完成事件未发布 ASFW 结果");
        return pass_gate(grant);
    }

    core::Result<void> pass_gate(std::uint32_t foreground_state) {
        {
            std::lock_guard lock(mutex);
            timing.foreground_state = foreground_state;
            timing.foreground_gate_end_qpc = core::qpc_now();
        }
        return ensure_active();
    }

    grab::CursorWorkerSlot* take_cursor_worker() override {
        std::lock_guard lock(mutex);
        if (cursor_taken || !cursor_worker) return nullptr;
        cursor_taken = true;
        return &*cursor_worker;
    }
};

core::Result<StandbyArguments> parse_standby_arguments(std::span<const std::string> args) {
    static const char* const missing[] = {"缺少托盘进程", "缺少托盘窗口", "缺少待命标识", "缺少托盘实例标识"};
    // The first missing argument picks the message: with two given, i starts at 2 and the loop
    // returns missing[2] in its first pass. Arguments past the fourth are ignored.
    for (std::size_t i = args.size(); i < 4; ++i) return standby_error(missing[i]);
    StandbyArguments parsed;
    BRIVANTA_TRY(parsed.resident_pid, parse_number<std::uint32_t>(args[0]));
    BRIVANTA_TRY(parsed.resident_window, parse_number<std::uint64_t>(args[1]));
    BRIVANTA_TRY(parsed.standby_token, parse_number<std::int64_t>(args[2]));
    BRIVANTA_TRY(parsed.resident_instance_token, parse_number<std::uint64_t>(args[3]));
    if (parsed.standby_token <= 0 || parsed.resident_instance_token == 0) return standby_error("待命参数实例标识无效");
    return parsed;
}

core::Result<std::optional<StandbyRequest>> run_standby_process(StandbyInstance& instance) {
    const auto stopped_outcome = std::optional<StandbyRequest>();
    BRIVANTA_TRY(auto ready, instance.controller->wait_ready());
    instance.ready = ready;
    if (ready.transport == StandbyTransport::NamedEventMapping) {
        // The channel is stored only once its block matches this instance and the window named by
        // the ready message. Whether it is stored decides below how the request is waited for.
        auto channel = open_standby_channel(instance.identity);
        if (!channel || !check_standby_block(channel->block(), instance.identity, ready.standby_window)) {
            return standby_error("待命主线程打开 IPC 后绑定失效");
        }
        instance.channel.emplace(std::move(*channel));
    }
    BRIVANTA_TRY(auto gdi, grab::prewarm_gdi_capture(instance.switches));
    // A filled left_off is a soft failure: it is logged and reported and the standby goes on,
    // whereas an error of the call itself ends it.
    const bool gdi_primed = !gdi.left_off.has_value();
    if (!gdi_primed) std::fprintf(stderr, "待命 GDI 预热失败，截图时重新初始化：%s\n", gdi.left_off->message().zh.c_str());
    if (auto worker = grab::spawn_cursor_worker()) {
        instance.cursor_worker.emplace(std::move(*worker));
    } else {
        std::fprintf(stderr, "待命光标线程预建失败，截图时重新初始化：%s\n", worker.error().message().zh.c_str());
    }
    // The warm first surface: the request then only paints and maps a window that exists.
    auto warm = start_first_surface(instance.surface_switches);
    if (!warm) std::fprintf(stderr, "待命快速首屏预热失败，截图时冷启动：%s\n", warm.error().message().zh.c_str());
    // The desktop goes into device bitmaps only for a first surface and without the live-capture
    // backend. The reservation is only a head start: without it the freeze makes its bitmaps as
    // usual and reports any fault of the display there.
    if (warm && *warm && !instance.dxgi_backend) (void)grab::reserve_device_freeze_bitmaps();
    // The two flags run in opposite senses, since the second one means that the first surface
    // failed: with GDI primed and the surface failed the report is {true, true}. A successful
    // start that gives no surface counts as no failure.
    if (!instance.controller->send({StandbyCommandKind::WarmupReport, {gdi_primed, !warm}})) {
        return standby_error("待命控制线程命令通道已关闭");
    }

    BRIVANTA_TRY(bool stop, instance.stopped());
    if (stop) return stopped_outcome;
    const int resident_fd = instance.resident ? instance.resident->fd() : -1;
    auto& timing = instance.timing;
    timing.wait_begin_qpc = core::qpc_now();
    std::optional<StandbyRequestValues> request;
    if (instance.channel) {
        // The wait of an idle standby, which may last hours: only the request event wakes it. The
        // resident's end is not looked for here between slices of time: the controller, which
        // watches it, raises the channel's stop, and that signals this event.
        platform::NamedEvent* events[] = {&instance.channel->request};
        BRIVANTA_TRY(auto woke, platform::wait_for_events(events, -1));
        timing.wait_return_qpc = core::qpc_now();
        timing.wake_kind = woke.event ? 1 : 0;
        BRIVANTA_TRY(stop, instance.stopped());
        if (stop || woke.process_ended) return stopped_outcome;
        timing.metadata_decode_begin_qpc = core::qpc_now();
        // Checked again although it matched at opening: the wait may have been long, and the block
        // must still belong to this instance before its values are consumed.
        if (!check_standby_block(instance.channel->block(), instance.identity, ready.standby_window)) {
            return standby_error("待命 IPC 消费时绑定失效");
        }
        BRIVANTA_TRY(request, consume_standby_request(instance.channel->block()));
        if (!request) return stopped_outcome;
        timing.metadata_decode_end_qpc = core::qpc_now();
    } else {
        // This path has no channel whose stop could end the wait, so the poll watches the resident
        // as well as the controller's wake. Without a resident descriptor the count of 1 leaves
        // the second entry out.
        pollfd fds[2] = {{instance.controller->fallback_wake().fd(), POLLIN, 0}, {resident_fd, POLLIN, 0}};
        while (::poll(fds, resident_fd >= 0 ? 2 : 1, -1) < 0) {
            if (errno != EINTR) return core::Error::from_errno(errno, {"待命等待请求", "Waiting for the standby request"});
        }
        timing.wait_return_qpc = core::qpc_now();
        timing.wake_kind = 1;
        // The poll result is not asked which descriptor woke it: the stop test sorts out the
        // resident's end, and whatever remains must be a complete request.
        BRIVANTA_TRY(stop, instance.stopped());
        if (stop) return stopped_outcome;
        timing.metadata_decode_begin_qpc = core::qpc_now();
        request = instance.controller->take_fallback_request();
        if (!request) return standby_error("兼容请求 wake 没有唯一完整标量");
        timing.metadata_decode_end_qpc = core::qpc_now();
    }
    // Modes 0 to 2 are valid: 1 sets fullscreen, 2 sets all_screens and 0 leaves both false.
    if (request->request_mode >= 3 || request->request_qpc <= 0) return standby_error("待命消费的 mode/QPC 无效");
    // Decoded only to reject a bad code before the controller hears that the request was consumed;
    // the run gets the raw code.
    BRIVANTA_TRY(auto recipe, settings::decode_quick_action_code(request->quick_action_code));
    (void)recipe;
    BRIVANTA_TRY_VOID(instance.ensure_active());
    if (!instance.controller->send({StandbyCommandKind::RequestConsumed})) {
        return standby_error("待命控制线程命令通道已关闭");
    }
    instance.consumed = true;
    // These stamps need no lock, because run_capture_standby gives the hooks to the run only after
    // this function returns.
    timing.request_environment_begin_qpc = core::qpc_now();
    // The request's stamp goes to the failure records as a value; the environment stays as the
    // process started, since other threads may read it at any time.
    set_capture_request_qpc(request->request_qpc);
    timing.request_environment_end_qpc = timing.warm_retain_begin_qpc = core::qpc_now();
    timing.warm_retain_end_qpc = timing.return_to_mode_qpc = core::qpc_now();
    timing.request_qpc = request->request_qpc;
    timing.request_mode = request->request_mode;
    timing.pending = instance.collect_timing;
    return std::optional<StandbyRequest>(StandbyRequest{request->request_mode == 1, request->request_mode == 2,
                                                        request->quick_action_code, request->request_qpc});
}

core::Result<void> run_capture_standby(std::span<const std::string> args, CaptureRunContext context,
                                       const core::Environment& environment) {
    // A lambda, so that every early return still reaches the shared clean-up below, after the
    // instance and its channel are destroyed.
    const auto outcome = [&]() -> core::Result<void> {
        BRIVANTA_TRY(auto parsed, parse_standby_arguments(args));
        // Objects a crashed standby process left behind are removed before ours are made.
        (void)sweep_dead_standby_objects();
        if (!verify_resident_window(parsed.resident_window, parsed.resident_instance_token)) return core::ok();
        StandbyInstance instance;
        instance.switches = context.switches;
        instance.surface_switches = first_surface_switches(environment);
        instance.dxgi_backend = context.dxgi_backend;
        instance.collect_timing = environment.startup_trace.has_value() || environment.tray_dispatch_trace.has_value();
        instance.identity = {parsed.resident_instance_token, static_cast<std::uint64_t>(parsed.standby_token),
                             parsed.resident_window, parsed.resident_pid, static_cast<std::uint32_t>(::getpid())};
        auto resident = platform::ProcessWatch::open(static_cast<int>(parsed.resident_pid));
        if (!resident) {
            if (resident.error().kind() == core::ErrorKind::not_found) return core::ok();
            return resident.error();
        }
        BRIVANTA_TRY(bool ended, resident->ended());
        // The window is checked a second time because the resident could have ended, and its pid
        // gone to another process, between the first check and the opening of the watch.
        if (ended || !verify_resident_window(parsed.resident_window, parsed.resident_instance_token)) return core::ok();
        instance.resident.emplace(std::move(*resident));
        BRIVANTA_TRY(auto controller, StandbyController::spawn({instance.identity, context.runtime_dir, true, 0}));
        instance.controller = std::move(controller);

        auto waited = run_standby_process(instance);
        // The controller is finished on this path too, and an error of the wait outranks an error
        // of finishing.
        if (!waited || !*waited) {
            auto finished = instance.controller->finish();
            if (!waited) return waited.error();
            return finished;
        }
        const auto& request = **waited;
        // Points into this lambda's frame: the run must be done with the hooks before it returns,
        // and nothing after the lambda may use them.
        context.services.standby = &instance;
        auto captured = run_capture_session({request.fullscreen, request.all_screens, CaptureRunMode::Normal,
                                             request.quick_action_code},
                                            context);
        if (!captured && !is_standby_cancelled(captured.error()) && !is_not_built(captured.error())) {
            record_capture_failure("standby_capture", captured.error().message().zh);
        }
        // Finished before the capture's error is looked at, so a failed run closes the controller
        // too; an error of finishing then takes precedence.
        auto finished = instance.controller->finish();
        if (!finished) return finished.error();
        if (!captured && !is_standby_cancelled(captured.error())) return captured.error();
        return core::ok();
    }();
    // A warm surface no request used (a stop before the request, or a failed run).
    shutdown_first_surface();
    grab::reclaim_device_worker();
    // Cancellation becomes success. Other errors are returned, and recorded unless they mean not
    // built; a capture error recorded above gets this second record as well.
    if (!outcome && !is_standby_cancelled(outcome.error())) {
        if (!is_not_built(outcome.error())) record_capture_failure("standby_session", outcome.error().message().zh);
        return outcome;
    }
    return core::ok();
}

}  // namespace brivanta::capture
