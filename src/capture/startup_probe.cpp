/*
 * Judges at the end of a start-up probe whether the run did what it had to. The capture window's
 * acceptance sets two process-wide flags, and the exit check combines them with the run's result
 * and a trial take of the session mutex. The flags stay set until cleared, so they must be cleared
 * before each new acceptance.
 */
#include "capture/startup_probe.hpp"

#include <atomic>

#include <fmt/format.h>

#include "capture/session_lock.hpp"
#include "capture/startup_records.hpp"
#include "core/time.hpp"
#include "grab/startup_trace.hpp"
#include "platform/named_mutex.hpp"

namespace brivanta::capture {

namespace {

std::atomic<bool> probe_ready{false};
std::atomic<bool> probe_cancel_requested{false};

}  // namespace

void set_startup_probe_ready() { probe_ready.store(true); }
void set_startup_probe_cancel_requested() { probe_cancel_requested.store(true); }
void clear_startup_probe_flags() {
    probe_ready.store(false);
    probe_cancel_requested.store(false);
}

bool capture_session_free(const std::filesystem::path& runtime_dir) {
    // Any failure to take it counts as held: the check must not pass on a guess.
    return platform::NamedMutex::try_acquire_in(runtime_dir, kCaptureSessionMutex).has_value();
}

core::Result<void> verify_startup_probe_exit(std::int64_t started_qpc, bool capture_succeeded,
                                             const std::filesystem::path& runtime_dir) {
    const bool released = capture_session_free(runtime_dir);
    const bool ready = probe_ready.load();
    const bool cancel = probe_cancel_requested.load();
    const double elapsed = core::qpc_elapsed_ms(started_qpc, core::qpc_now());
    // The line is printed before any error is returned, so a failing probe leaves its trace too.
    const bool ok = ready && cancel && capture_succeeded && released;
    grab::emit_startup_trace_text(
        fmt::format(R"({{"phase":"startup_recycle","elapsed_ms":{},"ready_verified":{},"input_cancel_requested":{},)"
                    R"("capture_mutex_released":{},"ok":{}}})",
                    format_trace_ms(elapsed), ready, cancel, released, ok));
    if (!released) {
        return core::Error::busy({"启动专项退出后仍持有捕获互斥体", "The capture mutex is still held after the start-up probe"});
    }
    // Missing flags are an error only after a successful run. A failed run that released the mutex
    // prints "ok":false, yet this check returns success.
    if (capture_succeeded && !(ready && cancel)) {
        return core::Error::internal("启动专项尚未完成首帧/取消验收即退出");
    }
    return core::ok();
}

}  // namespace brivanta::capture
