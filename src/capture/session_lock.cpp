/*
 * Settles through one atomic state whether the session is claimed or given back early. Both swap
 * from Held, so only one can succeed, while a full release overrides either.
 */
#include "capture/session_lock.hpp"

namespace brivanta::capture {

bool CaptureSessionLock::try_claim() {
    if (released_.load()) return false;
    std::uint8_t expected = Held;
    if (!state_.compare_exchange_strong(expected, Claimed)) return false;
    claimed_.store(true);
    return true;
}

void CaptureSessionLock::release() {
    released_.store(true);
    state_.store(Released);
    drop_mutex();
}

bool CaptureSessionLock::release_early() {
    // Marked even when the swap below fails: a claimed session then stops counting as held, though
    // its mutex stays until release.
    released_.store(true);
    std::uint8_t expected = Held;
    if (!state_.compare_exchange_strong(expected, Released)) return false;
    drop_mutex();
    return true;
}

void CaptureSessionLock::drop_mutex() {
    std::lock_guard guard(mutex_guard_);
    mutex_.reset();
}

core::Result<std::shared_ptr<CaptureSessionLock>> acquire_capture_session(const std::filesystem::path& runtime_dir) {
    auto mutex = platform::NamedMutex::try_acquire_in(runtime_dir, kCaptureSessionMutex);
    if (!mutex) {
        if (mutex.error().kind() == core::ErrorKind::busy) return std::shared_ptr<CaptureSessionLock>();
        return mutex.error();
    }
    return std::make_shared<CaptureSessionLock>(std::move(*mutex));
}

}  // namespace brivanta::capture
