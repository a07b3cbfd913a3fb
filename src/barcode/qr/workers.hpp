#pragma once

#include <cstddef>
#include <functional>

namespace brivanta::barcode {

// W: how many threads one stage of QR recognition may use, min(available parallelism, 8), or 1
// when the parallelism cannot be learnt.
std::size_t worker_count();

// Runs `body(0)` … `body(count - 1)` at once: the calling thread takes index 0 and a scoped thread
// each of the others, all joined before it returns. A thread that cannot be started leaves its
// index to the calling thread, after its own, so every index still runs exactly once.
void run_scoped_workers(std::size_t count, const std::function<void(std::size_t)>& body);

} // namespace brivanta::barcode
