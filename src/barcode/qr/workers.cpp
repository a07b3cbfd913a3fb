#include "barcode/qr/workers.hpp"

#include <algorithm>
#include <climits>

#include "core/worker_pool.hpp"
#include "platform/process_stats.hpp"

namespace brivanta::barcode {

std::size_t worker_count() { return std::min<std::size_t>(platform::available_parallelism(), 8); }

void run_scoped_workers(std::size_t count, const std::function<void(std::size_t)>& body) {
    const auto threads = static_cast<int>(std::min<std::size_t>(count, INT_MAX));
    // The shares never fail; an exception one throws comes back on the calling thread.
    (void)core::run_tasks_in_order<void>("brivanta-qr-worker", count, threads,
                                         [&](std::size_t index) -> core::Result<void> {
                                             body(index);
                                             return core::ok();
                                         });
}

} // namespace brivanta::barcode
