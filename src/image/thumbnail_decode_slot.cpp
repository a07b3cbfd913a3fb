/*
 * Hands out one process-wide mutex as a lock the caller holds while decoding; waiters poll it
 * instead of blocking, so they can still be cancelled.
 */
#include "image/thumbnail_decode_slot.hpp"

#include <chrono>
#include <thread>

namespace brivanta::image {

std::optional<std::unique_lock<std::mutex>> take_thumbnail_decode_slot(const std::function<bool()>& cancelled) {
    static std::mutex slot;
    for (;;) {
        if (cancelled && cancelled()) return std::nullopt;
        std::unique_lock lock(slot, std::try_to_lock);
        if (lock.owns_lock()) return lock;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace brivanta::image
