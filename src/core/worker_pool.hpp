#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/error.hpp"

namespace brivanta::core {

// Runs `work` on the calling thread and at once on up to `helpers` NamedThreads called `name`,
// and returns when every one of them has returned. A helper that cannot be started only makes
// the run slower: `work` must be a share-taking loop, so the caller's own call covers it all.
// `work` must not throw (it runs as a thread body, where an escaping exception would only become
// a failure record).
void run_with_helpers(const std::string& name, std::size_t helpers,
                      const std::function<void()>& work);

// Runs task(0) … task(count − 1) on up to `threads` threads called `name`, the calling thread
// among them, and returns their values in index order. The answer is the one of the plain loop
// that stops at its first failure: every task before the lowest failing index runs to its end, no
// task is started once a failure at a lower index has been seen, and the failure with the lowest
// index is returned. An exception a task throws counts as its failure and is thrown again on the
// calling thread, as the loop would have thrown it. Tasks must be safe to run side by side; their
// results are never shared while running. With T void the tasks give no value and only the first
// failure, if any, comes back. Usage:
//   const auto read = [&](std::size_t i) { return recognize(boxes[i]); };
//   BRIVANTA_TRY(auto lines, run_tasks_in_order<Line>("brivanta-ocr-recognize", n, 4, read));
template <class T, class Task>
auto run_tasks_in_order(const std::string& name, std::size_t count, int threads, Task&& task)
    -> std::conditional_t<std::is_void_v<T>, Result<void>, Result<std::vector<T>>> {
    std::vector<std::optional<Result<T>>> results(count);
    std::vector<std::exception_ptr> thrown(count);
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> stop{count}; // the lowest failing index seen so far
    const auto fail_at = [&](std::size_t index) {
        std::size_t seen = stop.load();
        while (index < seen && !stop.compare_exchange_weak(seen, index)) {
        }
    };
    const auto work = [&] {
        for (std::size_t i = next.fetch_add(1); i < stop.load(); i = next.fetch_add(1)) {
            try {
                results[i] = task(i);
                if (!*results[i]) fail_at(i);
            } catch (...) {
                thrown[i] = std::current_exception();
                fail_at(i);
            }
        }
    };
    const std::size_t helpers = std::min<std::size_t>(
        static_cast<std::size_t>(std::max(threads, 1)) - 1, count > 0 ? count - 1 : 0);
    run_with_helpers(name, helpers, work);
    // Every index up to the first failure has run, so its slot is filled.
    const auto failure_at = [&](std::size_t i) -> std::optional<Error> {
        if (thrown[i]) std::rethrow_exception(thrown[i]);
        if (!*results[i]) return std::move(*results[i]).error();
        return std::nullopt;
    };
    if constexpr (std::is_void_v<T>) {
        for (std::size_t i = 0; i < count; ++i) {
            if (auto error = failure_at(i)) return std::unexpected(std::move(*error));
        }
        return ok();
    } else {
        std::vector<T> values;
        values.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (auto error = failure_at(i)) return std::unexpected(std::move(*error));
            values.push_back(std::move(**results[i]));
        }
        return values;
    }
}

}  // namespace brivanta::core
