#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "core/error.hpp"
#include "platform/named_mutex.hpp"

namespace brivanta::capture {

// The per-user capture session: whoever holds the named mutex "Local\Brivanta.MVP.Capture" (a
// lock file in the runtime folder) runs the one capture; a second capture finds it held.
inline constexpr char kCaptureSessionMutex[] = "Local\\Brivanta.MVP.Capture";

// One capture run's hold on the session, shared by the run, the capture window and (weakly) the
// first surface. The capture window claims it (0 → 1); the first surface may give it back early
// after the user cancelled on it (0 → 2), but not once the window claimed it. The mutex is
// released exactly once, whoever gets there first.
class CaptureSessionLock {
public:
    enum State : std::uint8_t { Held = 0, Claimed = 1, Released = 2 };

    explicit CaptureSessionLock(platform::NamedMutex mutex) : mutex_(std::move(mutex)) {}

    // True when not released and the state moved 0 → 1.
    bool try_claim();
    // Sets released, state 2, and lets the mutex go. Idempotent.
    void release();
    // The first surface's early release: always marks released, but lets the mutex go only while
    // nobody claimed the session; true when it let it go.
    bool release_early();

    std::uint8_t state() const { return state_.load(); }
    // The capture window claimed the session at some point (the state moves on to 2 at the end).
    bool was_claimed() const { return claimed_.load(); }
    bool released() const { return released_.load(); }
    // The session is still ours: not released.
    bool still_held() const { return !released(); }

private:
    void drop_mutex();

    std::mutex mutex_guard_;
    std::optional<platform::NamedMutex> mutex_;
    std::atomic<std::uint8_t> state_{Held};
    std::atomic<bool> released_{false};
    std::atomic<bool> claimed_{false};
};

// Takes the capture session in `runtime_dir`: the lock, nullptr when another capture holds it,
// or the system's error.
core::Result<std::shared_ptr<CaptureSessionLock>> acquire_capture_session(const std::filesystem::path& runtime_dir);

}  // namespace brivanta::capture
