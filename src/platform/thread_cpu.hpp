#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"

namespace brivanta::platform {

using core::Result;

// The CPU use of the calling thread, for trace records. Failures are `io` errors whose
// `detail()` is the errno of the call that failed (records print the number), never a zero
// reading.

// The calling thread's system id.
std::uint32_t current_thread_id();

// In 100 ns units: when the thread started (counted from boot), and the time it has run in the
// kernel and in user mode.
struct ThreadTimes {
    std::uint64_t creation_100ns = 0;
    std::uint64_t kernel_100ns = 0;
    std::uint64_t user_100ns = 0;
};
Result<ThreadTimes> current_thread_times();

// Processor cycles the thread has run in user mode, counted from its first call here. Fails
// (every time, on that thread) where the processor's cycle counter cannot be opened for it.
Result<std::uint64_t> current_thread_cycles();

// One reading of a thread's profile.
struct ThreadProfileReading {
    std::uint64_t context_switches = 0;  // voluntary and involuntary together
    std::uint64_t cycles = 0;            // since the profile was enabled
};

// A profile of the calling thread while it exists: a cycle counter attached to the thread, read
// together with its context switches. Move-only; dropping it detaches the counter.
class ThreadProfile {
public:
    // Attaches a new profile to the calling thread.
    static Result<ThreadProfile> enable();
    // Whether the calling thread already has a profile attached.
    static bool enabled_on_this_thread();

    ThreadProfile(ThreadProfile&& other) noexcept;
    ThreadProfile& operator=(ThreadProfile&& other) noexcept;
    ~ThreadProfile();

    // Read on the profiled thread: the context switches are the calling thread's.
    Result<ThreadProfileReading> read() const;
    // Detaches the counter: 0, or the errno of the detach (the counter is gone either way).
    int disable();
    bool enabled() const { return static_cast<bool>(fd_); }
    std::uint32_t thread_id() const { return thread_id_; }

private:
    ThreadProfile(core::UniqueFd fd, std::uint32_t thread_id)
        : fd_(std::move(fd)), thread_id_(thread_id) {}
    core::UniqueFd fd_;
    std::uint32_t thread_id_ = 0;
};

}  // namespace brivanta::platform
