#include "clipboard/background_hand_over.hpp"

#include <memory>
#include <mutex>
#include <utility>

#include "core/named_thread.hpp"

namespace brivanta::clipboard {

namespace {

// Joined when the process exits (static destruction).
struct InFlight {
    // The thread registry the hand-over's thread names itself in is made before this object, so
    // it is destroyed after the join below.
    InFlight() { (void)core::registered_thread_name(); }
    ~InFlight() {
        std::lock_guard lock(mutex);
        thread.join();
    }

    std::mutex mutex;
    core::NamedThread thread;
};

InFlight& in_flight() {
    static InFlight instance;
    return instance;
}

}  // namespace

void hand_over_in_background(std::move_only_function<core::Result<void>()> rest) {
    auto& flight = in_flight();
    std::lock_guard lock(flight.mutex);
    // One at a time: a copy made while the last one's rest still runs waits for it first.
    flight.thread.join();
    // A thread's body is copyable; the rest (which owns the launch) is shared with it instead.
    auto shared = std::make_shared<std::move_only_function<core::Result<void>()>>(std::move(rest));
    flight.thread = core::NamedThread("brivanta-clipboard-hand-over",
                                      [shared = std::move(shared)](core::CancelToken) { return (*shared)(); });
}

}  // namespace brivanta::clipboard
