#include "support/pointer_watch.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/surface_window.hpp"

namespace brivanta::testing {

std::vector<std::int32_t> pointer_x_changes(const std::function<void()>& during) {
    using namespace std::chrono_literals;
    std::vector<std::int32_t> xs;
    // The position before `during` starts is the first entry: a watcher thread scheduled late on a
    // busy machine would otherwise see the first move as the starting point.
    if (const auto pointer = platform::query_pointer()) xs.push_back(pointer->x);
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        auto last_change = std::chrono::steady_clock::now();
        while (!done.load() || std::chrono::steady_clock::now() - last_change < 300ms) {
            if (const auto pointer = platform::query_pointer(); pointer && (xs.empty() || xs.back() != pointer->x)) {
                xs.push_back(pointer->x);
                last_change = std::chrono::steady_clock::now();
            }
            std::this_thread::sleep_for(1ms);
        }
    });
    during();
    done = true;
    watcher.join();
    return xs;
}

std::vector<std::int32_t> nudge_positions_from(std::int32_t start) {
    std::vector<std::int32_t> positions{start};
    for (std::int32_t i = 0; i < 200; ++i) positions.push_back(positions.back() + std::min(i / 2, 19) + 1);
    return positions;
}

}  // namespace brivanta::testing
