#pragma once

#include <cstdint>
#include <deque>
#include <functional>

// The application's update count and its deferred effects. A probe or any other closure that runs
// inside an update of a window or of the application may change models whose observers redraw or
// change further models; those observers wait until the outermost update ends and then run once,
// in the order they arose, before control returns to whoever started the update. An observer that
// itself enters an update does not flush again: its effects join the running flush.
namespace brivanta::ui {

class EffectQueue {
public:
    void enter() { ++pending_updates_; }
    // Leaves an update; leaving the outermost one runs every queued effect, including those the
    // effects queue while they run.
    void leave();
    // Runs `effect` now when no update is running and nothing is being flushed; otherwise queues
    // it for the end of the outermost update.
    void defer(std::function<void()> effect);

    std::uint32_t pending_updates() const { return pending_updates_; }
    bool flushing() const { return flushing_; }

private:
    std::uint32_t pending_updates_ = 0;
    bool flushing_ = false;
    std::deque<std::function<void()>> effects_;
};

// One update: enters on construction, leaves (and flushes when outermost) on destruction, also when
// the closure it brackets returns early.
class UpdateScope {
public:
    explicit UpdateScope(EffectQueue& queue) : queue_(queue) { queue_.enter(); }
    ~UpdateScope() { queue_.leave(); }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

private:
    EffectQueue& queue_;
};

// Runs `effect` through the running application's queue; at once when no application exists
// (models used without a UI, as in console programs and unit tests).
void run_effect(std::function<void()> effect);

} // namespace brivanta::ui
