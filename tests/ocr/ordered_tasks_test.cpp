/*
 * Checks that run_tasks_in_order gives the same answer as a plain loop over the indices, whatever
 * the thread count: results in index order, or the failure with the lowest index. Tasks count
 * their own runs in atomics, since several may run at once, and put their index in the error
 * message so a test can tell which failure came back. Further tests cover tasks without a value
 * and tasks that throw.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <set>
#include <stdexcept>
#include <string>

#include "ocr/ocr_error.hpp"
#include "ocr/ppocr/ordered_tasks.hpp"

namespace brivanta::ocr::ppocr {
namespace {

TEST(OrderedTasks, AnswersAsTheLoopThatStopsAtItsFirstFailure) {
    struct Case {
        const char* name;
        std::size_t count;
        int threads;
        std::set<std::size_t> failing;
    };
    const Case cases[] = {
        {"no task", 0, 4, {}},
        {"one thread, all succeed", 7, 1, {}},
        {"more threads than tasks", 3, 8, {}},
        {"many tasks, all succeed", 200, 4, {}},
        {"one thread stops at the failure", 9, 1, {4}},
        {"first task fails", 50, 4, {0}},
        {"last task fails", 50, 4, {49}},
        {"lowest of several failures wins", 120, 4, {90, 31, 77}},
        {"zero threads still runs", 5, 0, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be larger than the biggest count in the table, 200, because tasks index it
        // directly.
        std::array<std::atomic<int>, 256> runs{};
        const auto result = run_tasks_in_order<std::size_t>(
            c.count, c.threads, [&](std::size_t i) -> core::Result<std::size_t> {
                ++runs[i];
                if (c.failing.contains(i))
                    return ocr_error(core::ErrorKind::internal, std::to_string(i));
                return i * 10;
            });
        // The set is sorted, so its first element is the lowest failing index: 31 for {90, 31,
        // 77}. Without a failure the bound is the count, and each task must have run once.
        const std::size_t first = c.failing.empty() ? c.count : *c.failing.begin();
        for (std::size_t i = 0; i < c.count; ++i) {
            // Everything up to the first failure ran exactly once; later tasks ran at most once,
            // and never on one thread, which stops where the loop would.
            if (i <= first) {
                EXPECT_EQ(runs[i], 1) << i;
            } else {
                EXPECT_LE(runs[i], c.threads <= 1 ? 0 : 1) << i;
            }
        }
        if (c.failing.empty()) {
            ASSERT_TRUE(result);
            ASSERT_EQ(result->size(), c.count);
            for (std::size_t i = 0; i < c.count; ++i)
                EXPECT_EQ((*result)[i], i * 10);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().message().zh, std::to_string(first));
        }
    }
}

// Tasks 3 and 11 both fail, and 3 must be reported even if 11 finishes earlier.
TEST(OrderedTasks, TasksWithoutValuesGiveTheFirstFailure) {
    std::atomic<int> runs{0};
    const auto task = [&](std::size_t i) -> core::Result<void> {
        ++runs;
        if (i == 3 || i == 11) return ocr_error(core::ErrorKind::internal, std::to_string(i));
        return core::ok();
    };
    const auto failed = run_tasks_in_order<void>(40, 4, task);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message().zh, "3");
    // The failed call has already raised the counter.
    runs = 0;
    EXPECT_TRUE(run_tasks_in_order<void>(3, 4, [&](std::size_t) -> core::Result<void> {
        ++runs;
        return core::ok();
    }));
    EXPECT_EQ(runs, 3);
}

// Task 6 may throw on a thread other than the caller's, and the exception must still come out of
// the call with its type intact.
TEST(OrderedTasks, AnExceptionReachesTheCaller) {
    const auto run = [] {
        return run_tasks_in_order<int>(20, 4, [](std::size_t i) -> core::Result<int> {
            if (i == 6) throw std::runtime_error("six");
            return static_cast<int>(i);
        });
    };
    EXPECT_THROW((void)run(), std::runtime_error);
}

} // namespace
} // namespace brivanta::ocr::ppocr
