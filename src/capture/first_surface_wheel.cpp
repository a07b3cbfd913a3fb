/*
 * Reads the wheel settings beside other work and hands the outcome over once.
 * spawn_wheel_settings_reader starts the read on its own thread, or does it on the spot when no
 * thread can be started, and collect_wheel_settings joins and moves the value out. Both routes,
 * like the direct read_wheel_settings_now, go through read_once, so the stamps are taken the same
 * way.
 */
#include "capture/first_surface_wheel.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include "core/time.hpp"

namespace brivanta::capture {

namespace {

WheelSettingsRead read_once(bool timed) {
    WheelSettingsRead read;
    if (timed) {
        read.thread_id = static_cast<std::uint64_t>(::syscall(SYS_gettid));
        read.begin_qpc = core::qpc_now();
    }
    read.settings = read_wheel_scroll_settings();
    if (timed) {
        read.end_qpc = core::qpc_now();
        read.read_ms = core::qpc_elapsed_ms(read.begin_qpc, read.end_qpc);
    }
    return read;
}

}  // namespace

WheelSettings read_wheel_scroll_settings() { return {}; }

WheelSettingsRequest spawn_wheel_settings_reader(bool timed) {
    const std::int64_t begin = timed ? core::qpc_now() : 0;
    WheelSettingsRequest request;
    request.timed = timed;
    request.pending = std::make_shared<std::optional<WheelSettingsRead>>();
    // The thread holds its own reference to the slot, so the place it writes to outlives the
    // request. No lock guards the slot: it may be looked at only after the join.
    auto slot = request.pending;
    try {
        request.thread = std::make_shared<core::NamedThread>("brivanta-wheel-settings", [slot, timed](core::CancelToken) {
            *slot = read_once(timed);
            return core::ok();
        });
        request.mode = "parallel-request-worker";
    } catch (const std::system_error& error) {
        request.immediate = read_once(timed);
        request.spawn_error = error.what();
        request.mode = "synchronous-spawn-fallback";
    }
    if (timed) request.spawn_ms = core::qpc_elapsed_ms(begin, core::qpc_now());
    return request;
}

Result<WheelSettingsResult> collect_wheel_settings(WheelSettingsRequest& request) {
    const std::int64_t begin = request.timed ? core::qpc_now() : 0;
    std::optional<WheelSettingsRead> read;
    if (request.thread) {
        // Moving the thread out marks the request as spent: a second call finds neither a thread
        // nor an immediate read and gets the already-consumed error.
        auto thread = std::move(request.thread);
        thread->join();
        // The slot stays empty only when the body never stored its read.
        if (!*request.pending) return core::Error::internal("滚轮参数读取线程异常退出");
        read = std::move(*request.pending);
        request.pending->reset();
    } else {
        if (!request.immediate) return core::Error::internal("滚轮参数请求已被消费");
        read = std::move(request.immediate);
        request.immediate.reset();
    }
    WheelSettingsResult result{*read, request.mode, request.spawn_ms, request.spawn_error, request.timed, std::nullopt};
    // Without timing read_ms is empty as well, so wait_ms stays empty.
    result.wait_ms = request.timed ? std::optional(core::qpc_elapsed_ms(begin, core::qpc_now())) : read->read_ms;
    return result;
}

WheelSettingsResult read_wheel_settings_now(bool timed) {
    return {read_once(timed), "synchronous-caller", std::nullopt, std::nullopt, timed, std::nullopt};
}

}  // namespace brivanta::capture
