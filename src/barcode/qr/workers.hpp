#pragma once

#include <cstddef>
#include <functional>

namespace brivanta::barcode {

// W: how many threads one stage of QR recognition may use, min(available parallelism, 8), or 1
// when the parallelism cannot be learnt.
std::size_t worker_count();

// Runs `body(0)` … `body(count - 1)` at once, each index exactly once, on the calling thread and
// `count - 1` "brivanta-qr-worker" threads of the core's worker pool, all joined before it
// returns. A thread that cannot be started leaves its indices to the others and the calling
// thread, so every index still runs.
void run_scoped_workers(std::size_t count, const std::function<void(std::size_t)>& body);

} // namespace brivanta::barcode
