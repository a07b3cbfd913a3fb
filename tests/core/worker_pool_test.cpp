/*
 * Checks that tasks spread over several threads still answer as a plain loop would: values in
 * index order, or the error of the lowest failing index. Tasks count their runs in atomics because
 * they may overlap, and a failing task puts its index in the error, so the message shows which
 * failure won. Exceptions and thread names are covered as well.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <set>
#include <stdexcept>
#include <string>

#include "core/named_thread.hpp"
#include "core/worker_pool.hpp"

namespace brivanta::core {
namespace {

TEST(WorkerPool, AnswersAsTheLoopThatStopsAtItsFirstFailure) {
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
        // One counter per task index, so a case's `count` must not exceed 256; the largest here is
        // 200.
        std::array<std::atomic<int>, 256> runs{};
        const auto result = run_tasks_in_order<std::size_t>(
            "test-worker", c.count, c.threads, [&](std::size_t i) -> Result<std::size_t> {
                ++runs[i];
                if (c.failing.contains(i)) return Error::internal(std::to_string(i));
                return i * 10;
            });
        // The set is ordered, so its first element is the lowest failing index: {90, 31, 77} gives
        // 31. Without failures `first` equals `count`, and the loop below then expects exactly one
        // run of every task.
        const std::size_t first = c.failing.empty() ? c.count : *c.failing.begin();
        for (std::size_t i = 0; i < c.count; ++i) {
            // Everything up to the first failure ran exactly once; later tasks ran at most once,
            // and never on one thread, which stops where the loop would.
            if (i <= first) {
                EXPECT_EQ(runs[i], 1) << i;
            } else {
                // With nine tasks on one thread and a failure at 4, tasks 5 to 8 must stay at 0.
                // With more threads, another one may already have started a later task.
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

TEST(WorkerPool, TasksWithoutValuesGiveTheFirstFailure) {
    std::atomic<int> runs{0};
    const auto task = [&](std::size_t i) -> Result<void> {
        ++runs;
        // Task 11 may fail before task 3 does, yet the answer must still be 3.
        if (i == 3 || i == 11) return Error::internal(std::to_string(i));
        return ok();
    };
    const auto failed = run_tasks_in_order<void>("test-worker", 40, 4, task);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message().zh, "3");
    // Clears the count left by the failed run, so that the exact 3 below belongs to the second run
    // alone.
    runs = 0;
    EXPECT_TRUE(run_tasks_in_order<void>("test-worker", 3, 4, [&](std::size_t) -> Result<void> {
        ++runs;
        return ok();
    }));
    EXPECT_EQ(runs, 3);
}

TEST(WorkerPool, AnExceptionReachesTheCaller) {
    const auto run = [] {
        return run_tasks_in_order<int>("test-worker", 20, 4, [](std::size_t i) -> Result<int> {
            // Whichever thread runs task 6, the exception must come out of the call itself, not as
            // an error in its result.
            if (i == 6) throw std::runtime_error("six");
            return static_cast<int>(i);
        });
    };
    EXPECT_THROW((void)run(), std::runtime_error);
}

// Every thread of a run is the caller or a named helper of the pool.
TEST(WorkerPool, HelpersCarryThePoolsName) {
    // Taken before the run, because the caller may run tasks too and then reports this name.
    const std::string caller = current_thread_name();
    const auto names =
        run_tasks_in_order<std::string>("test-pool", 64, 4, [](std::size_t) -> Result<std::string> {
            return current_thread_name();
        });
    ASSERT_TRUE(names);
    for (const auto& name : *names)
        EXPECT_TRUE(name == caller || name == "test-pool") << name;
}

} // namespace
} // namespace brivanta::core
