#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "core/error.hpp"
#include "platform/named_mutex_watch.hpp"
#include "platform/process_watch.hpp"

class QSocketNotifier;
class QTimer;

// What wakes the resident's capture-health check in place of a clock: the end of the watched
// capture process or of the standby worker (their pidfds), a close of the capture session's lock
// file (a capture released it or died holding it), and the next deadline of a waiting request or
// of a capture's start notice. Each wake posts the check to the loop; nothing wakes while idle.
namespace brivanta::resident {

struct ResidentState;

// When the check must run next without any event: while a request waits, each whole second after
// it came (a missed ready notice is looked for; the tenth drops it), and when a started capture's
// time to announce itself runs out. None while idle.
std::optional<std::chrono::steady_clock::time_point> next_health_deadline(const ResidentState& state,
                                                                          std::chrono::steady_clock::time_point now);

class CaptureHealthWatch {
public:
    // Watches the session lock in the runtime folder; the process watches follow the state.
    static core::Result<std::unique_ptr<CaptureHealthWatch>> open(ResidentState& state);
    ~CaptureHealthWatch();
    CaptureHealthWatch(const CaptureHealthWatch&) = delete;
    CaptureHealthWatch& operator=(const CaptureHealthWatch&) = delete;

    // Called after the loop handled its messages: the processes to watch and the next deadline.
    void follow(const ResidentState& state);

private:
    // One process whose end wakes the check; its notifier is switched off once it fired, so an
    // ended process that is not reaped yet cannot wake the loop again and again.
    struct ProcessEnd {
        int pid = 0;
        platform::ProcessWatch watch;
        std::unique_ptr<QSocketNotifier> notifier;
    };

    CaptureHealthWatch(ResidentState& state, platform::NamedMutexWatch session);
    void watch_process(std::optional<ProcessEnd>& slot, std::optional<int> pid);
    void wake();

    ResidentState& state_;
    platform::NamedMutexWatch session_;
    std::unique_ptr<QSocketNotifier> session_notifier_;
    std::optional<ProcessEnd> watched_;
    std::optional<ProcessEnd> standby_;
    std::unique_ptr<QTimer> deadline_timer_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
};

}  // namespace brivanta::resident
