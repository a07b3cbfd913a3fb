#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/error.hpp"

namespace brivanta::ocr::ppocr {

// Runs task(0) … task(count − 1) on up to `threads` threads, the calling thread among them, and
// returns their values in index order. The answer is the one of the plain loop that stops at its
// first failure: every task before the lowest failing index runs to its end, no task is started
// once a failure at a lower index has been seen, and the failure with the lowest index is
// returned. Tasks must be safe to run side by side; their results are never shared while running.
// With T void the tasks give no value and only the first failure, if any, comes back.
template <class T, class Task>
auto run_tasks_in_order(std::size_t count, int threads, Task&& task)
    -> std::conditional_t<std::is_void_v<T>, core::Result<void>, core::Result<std::vector<T>>> {
    std::vector<std::optional<core::Result<T>>> results(count);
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
    {
        const std::size_t wanted = std::min<std::size_t>(
            static_cast<std::size_t>(std::max(threads, 1)) - 1, count > 0 ? count - 1 : 0);
        std::vector<std::jthread> helpers;
        helpers.reserve(wanted);
        try {
            while (helpers.size() < wanted)
                helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // Fewer helpers only make the run slower; the caller's own share still covers it all.
        }
        work();
    }
    // Every index up to the first failure has run, so its slot is filled.
    const auto failure_at = [&](std::size_t i) -> std::optional<core::Error> {
        if (thrown[i]) std::rethrow_exception(thrown[i]);
        if (!*results[i]) return std::move(*results[i]).error();
        return std::nullopt;
    };
    if constexpr (std::is_void_v<T>) {
        for (std::size_t i = 0; i < count; ++i) {
            if (auto error = failure_at(i)) return std::unexpected(std::move(*error));
        }
        return core::ok();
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

} // namespace brivanta::ocr::ppocr
