#include "platform/named_event.hpp"

#include <linux/futex.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <optional>
#include <vector>

#include "core/time.hpp"

namespace brivanta::platform {

using core::Error;

namespace {

// One futex word per object; a page is the smallest mapping anyway.
constexpr std::size_t kEventBytes = 64;
constexpr std::int64_t kProcessPollSliceMs = 200;

static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

// Waits on every word together while it still holds 0; returns on a wake, a change or the slice
// (none: no time limit).
void wait_words(std::span<NamedEvent* const> events, std::optional<std::int64_t> slice_ms) {
    std::vector<futex_waitv> waits(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        waits[i] = {};
        waits[i].val = 0;
        waits[i].uaddr = reinterpret_cast<std::uintptr_t>(&events[i]->word());
        waits[i].flags = FUTEX_32;  // shared between processes: no FUTEX_PRIVATE_FLAG
    }
    timespec deadline{};
    if (slice_ms) {
        ::clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += *slice_ms / 1000;
        deadline.tv_nsec += (*slice_ms % 1000) * 1'000'000;
        if (deadline.tv_nsec >= 1'000'000'000) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1'000'000'000;
        }
    }
    // EAGAIN (a word changed before the wait), ETIMEDOUT and EINTR all send us round the loop.
    (void)::syscall(SYS_futex_waitv, waits.data(), waits.size(), 0, slice_ms ? &deadline : nullptr, CLOCK_MONOTONIC);
}

}  // namespace

Result<NamedEvent> NamedEvent::create(std::string_view design_name, EventReset reset) {
    BRIVANTA_TRY(auto block, SharedBlock::create(design_name, kEventBytes));
    return NamedEvent(std::move(block), reset);
}

Result<NamedEvent> NamedEvent::open(std::string_view design_name, EventReset reset) {
    BRIVANTA_TRY(auto block, SharedBlock::open(design_name, kEventBytes));
    return NamedEvent(std::move(block), reset);
}

std::atomic<std::uint32_t>& NamedEvent::word() const {
    return *static_cast<std::atomic<std::uint32_t>*>(block_.data());
}

void NamedEvent::signal() {
    word().store(1, std::memory_order_release);
    (void)::syscall(SYS_futex, &word(), FUTEX_WAKE, reset_ == EventReset::Auto ? 1 : INT32_MAX, nullptr, nullptr, 0);
}

bool NamedEvent::try_take() {
    if (reset_ == EventReset::Manual) return word().load(std::memory_order_acquire) != 0;
    std::uint32_t set = 1;
    return word().compare_exchange_strong(set, 0, std::memory_order_acq_rel);
}

Result<EventWait> wait_for_events(std::span<NamedEvent* const> events, int process_fd,
                                  std::optional<std::int64_t> limit_ms) {
    const std::int64_t start = core::qpc_now();
    for (;;) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i]->try_take()) return EventWait{i, false};
        }
        if (process_fd >= 0) {
            pollfd entry{process_fd, POLLIN, 0};
            const int ready = ::poll(&entry, 1, 0);
            if (ready > 0) return EventWait{std::nullopt, true};
            if (ready < 0 && errno != EINTR) return Error::from_errno(errno, {"等待进程", "Waiting for a process"});
        }
        // Only a process to watch needs slices; events alone are waited for without a timer.
        std::optional<std::int64_t> slice;
        if (process_fd >= 0) slice = kProcessPollSliceMs;
        if (limit_ms) {
            const std::int64_t left = *limit_ms - (core::qpc_now() - start) / 1'000'000;
            if (left <= 0) return EventWait{};
            slice = std::min(slice.value_or(left), left);
        }
        if (events.empty()) {
            pollfd entry{process_fd, POLLIN, 0};
            (void)::poll(&entry, process_fd >= 0 ? 1 : 0, slice ? static_cast<int>(*slice) : -1);
        } else {
            wait_words(events, slice);
        }
    }
}

}  // namespace brivanta::platform
