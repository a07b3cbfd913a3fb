#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/error.hpp"
#include "platform/shared_block.hpp"

namespace brivanta::platform {

using core::Result;

// An auto-reset event lets one wait through per signal; a manual-reset one stays signalled.
enum class EventReset : std::uint8_t { Auto, Manual };

// A named event (`CreateEventW` with a name): one futex word in a shared block of its own, so
// processes of this user can signal and wait on it by name. Both sides name the reset kind.
class NamedEvent {
public:
    static Result<NamedEvent> create(std::string_view design_name, EventReset reset);
    static Result<NamedEvent> open(std::string_view design_name, EventReset reset);

    // Sets the event and wakes its waiters.
    void signal();
    // True when signalled (an auto-reset event is reset by the test that sees it).
    bool try_take();

    std::atomic<std::uint32_t>& word() const;
    EventReset reset_kind() const { return reset_; }

private:
    NamedEvent(SharedBlock block, EventReset reset) : block_(std::move(block)), reset_(reset) {}

    SharedBlock block_;
    EventReset reset_;
};

// What ended a wait on events and a process.
struct EventWait {
    // The index of the event that let the wait through, or nullopt when `process_fd` ended (or
    // the limit ran out, when one was given).
    std::optional<std::size_t> event;
    bool process_ended = false;
};

// Waits until one of `events` is signalled or the process behind the pidfd `process_fd` (-1 for
// none) ends, whichever comes first; events are looked at in order before the process. Without a
// limit it waits for ever. The events are waited on together (futex_waitv); the pidfd is polled
// between slices of at most 200 ms, so the end of a process is seen within that time even when
// nobody signals (the standby controller also turns it into a stop signal at once). Without a
// process the wait sets no timer: only a signal (or the limit) ends it.
Result<EventWait> wait_for_events(std::span<NamedEvent* const> events, int process_fd,
                                  std::optional<std::int64_t> limit_ms = std::nullopt);

}  // namespace brivanta::platform
