#include "barcode/qr/workers.hpp"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/process_stats.hpp"

namespace brivanta::barcode {

std::size_t worker_count() { return std::min<std::size_t>(platform::available_parallelism(), 8); }

void run_scoped_workers(std::size_t count, const std::function<void(std::size_t)>& body) {
    std::vector<std::jthread> threads;
    std::vector<std::size_t> left_over;
    threads.reserve(count > 0 ? count - 1 : 0);
    for (std::size_t index = 1; index < count; ++index) {
        try {
            threads.emplace_back(body, index);
        } catch (const std::system_error&) {
            left_over.push_back(index);
        }
    }
    if (count > 0) body(0);
    for (std::size_t index : left_over)
        body(index);
    // The jthreads join as they leave scope.
}

} // namespace brivanta::barcode
