/*
 * Turns descriptor and timer events into one message that asks the resident's loop for a health
 * check. follow compares the state with what is being watched and rearms only what differs. The
 * callbacks just post, so the check itself runs from the loop and not inside a Qt signal. The
 * state is held by reference and must outlive the watch.
 */
#include "resident/capture_health_watch.hpp"

#include <algorithm>

#include <QSocketNotifier>
#include <QTimer>

#include "resident/message_routing.hpp"
#include "resident/resident_state.hpp"

namespace brivanta::resident {

std::optional<Clock::time_point> next_health_deadline(const ResidentState& state, Clock::time_point now) {
    std::optional<Clock::time_point> next;
    const auto sooner = [&](Clock::time_point at) { next = next ? std::min(*next, at) : at; };
    if (state.pending) {
        // Past its limit the request is left to the check that ends what holds it back.
        const auto received = state.pending->received;
        // The cast cuts to whole seconds: after 3.4 s it gives 3, so the next look is due at 4 s
        // after arrival.
        const auto waited = std::chrono::duration_cast<std::chrono::seconds>(now - received);
        if (waited < kPendingLimit) sooner(received + waited + std::chrono::seconds(1));
    }
    if (state.watched && state.watched->awaiting_start) sooner(state.watched->since + kStartNoticeLimit);
    return next;
}

core::Result<std::unique_ptr<CaptureHealthWatch>> CaptureHealthWatch::open(ResidentState& state) {
    BRIVANTA_TRY(auto session, platform::NamedMutexWatch::open(state.runtime_dir, kCaptureSessionMutexName));
    // The constructor is private, which rules out make_unique.
    return std::unique_ptr<CaptureHealthWatch>(new CaptureHealthWatch(state, std::move(session)));
}

// session_ must be declared before session_notifier_, whose initialiser reads its descriptor.
CaptureHealthWatch::CaptureHealthWatch(ResidentState& state, platform::NamedMutexWatch session)
    : state_(state), session_(std::move(session)),
      session_notifier_(std::make_unique<QSocketNotifier>(session_.fd(), QSocketNotifier::Read)),
      deadline_timer_(std::make_unique<QTimer>()) {
    QObject::connect(session_notifier_.get(), &QSocketNotifier::activated, [this] {
        if (session_.take()) wake();
    });
    deadline_timer_->setSingleShot(true);
    // A coarse timer may fire early, and a deadline met early would not yet count as passed.
    deadline_timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(deadline_timer_.get(), &QTimer::timeout, [this] {
        // Forgotten once fired, so follow arms the timer again even if the next deadline is the
        // same.
        deadline_.reset();
        wake();
    });
}

CaptureHealthWatch::~CaptureHealthWatch() = default;

void CaptureHealthWatch::wake() { post_message(state_, {kTimer, static_cast<std::uint64_t>(kTimerCaptureHealth), 0}); }

void CaptureHealthWatch::watch_process(std::optional<ProcessEnd>& slot, std::optional<int> pid) {
    // The same process keeps its watch, so a notifier that has fired stays off.
    if (slot && pid == slot->pid) return;
    slot.reset();
    if (!pid) return;
    // Not reaped yet, so the pid still names our child.
    auto watch = platform::ProcessWatch::open(*pid);
    if (!watch) return;  // already gone: the check that follows this batch finds it ended
    auto notifier = std::make_unique<QSocketNotifier>(watch->fd(), QSocketNotifier::Read);
    // The raw pointer stays valid when the unique_ptr moves into the slot, as the notifier itself
    // does not move.
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this, raw = notifier.get()] {
        raw->setEnabled(false);
        wake();
    });
    slot.emplace(ProcessEnd{*pid, std::move(*watch), std::move(notifier)});
}

void CaptureHealthWatch::follow(const ResidentState& state) {
    watch_process(watched_, state.watched ? std::optional<int>(state.watched->process.pid()) : std::nullopt);
    watch_process(standby_, state.standby ? std::optional<int>(state.standby->child.pid()) : std::nullopt);
    const auto now = Clock::now();
    const auto next = next_health_deadline(state, now);
    if (next == deadline_) return;
    deadline_ = next;
    if (!next) return deadline_timer_->stop();
    // Rounding up keeps the timer from firing before the deadline: 0.4 ms becomes 1 ms. A deadline
    // already past is raised to 0 and fires at once.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now);
    deadline_timer_->start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0)));
}

}  // namespace brivanta::resident
