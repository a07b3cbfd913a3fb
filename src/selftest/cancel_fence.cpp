#include "selftest/cancel_fence.hpp"

#include <thread>

namespace brivanta::selftest {

core::Result<void> hold_at_cancel_fence(CancelFence& fence) {
    if (!fence.armed.load()) return core::ok();
    fence.reached.store(true);
    const auto deadline = std::chrono::steady_clock::now() + fence.limit;
    if (fence.released.load()) return core::ok();
    for (;;) {
        if (std::chrono::steady_clock::now() >= deadline)
            return core::Error::untranslated(core::ErrorKind::timeout, "自有采集取消栅栏超时");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (fence.released.load()) return core::ok();
    }
}

}  // namespace brivanta::selftest
