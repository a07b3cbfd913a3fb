#include "ui/executor.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <thread>
#include <vector>

#include "event_loop.hpp"

namespace brivanta::ui {
namespace {

using testing::spin;
using testing::wait_until;

// The executor only needs an event loop: a core application, no display.
class Executor : public ::testing::Test {
protected:
    int argc_ = 1;
    char arg0_[8] = "test";
    char* argv_[2] = {arg0_, nullptr};
    QCoreApplication app_{argc_, argv_};
};

TEST_F(Executor, SpawnedTasksRunInOrderUnlessTheirHandleDropped) {
    std::vector<int> ran;
    Task a = spawn([&] { ran.push_back(1); });
    {
        Task dropped = spawn([&] { ran.push_back(2); });
    }
    Task c = spawn([&] { ran.push_back(3); });
    Task d = spawn([&] { ran.push_back(4); });
    d.detach();
    Task cancelled = spawn([&] { ran.push_back(5); });
    cancelled.cancel();
    ASSERT_TRUE(wait_until([&] { return ran.size() >= 3; }));
    spin(20);
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
    EXPECT_FALSE(a.is_pending());
}

TEST_F(Executor, TimersFireOnceOrRepeatUntilTheirHandleDrops) {
    int once = 0;
    int repeated = 0;
    Task single = timer_once(10, [&] { ++once; });
    Task repeating = timer_repeat(5, [&] { ++repeated; });
    ASSERT_TRUE(wait_until([&] { return repeated >= 3 && once == 1; }));
    repeating = Task();
    const int stopped_at = repeated;
    spin(60);
    EXPECT_EQ(repeated, stopped_at);
    EXPECT_EQ(once, 1);
    int never = 0;
    {
        Task dropped = timer_once(5, [&] { ++never; });
    }
    spin(40);
    EXPECT_EQ(never, 0);
}

TEST_F(Executor, BackgroundResultsContinueOnTheUiThreadOrAreDropped) {
    BackgroundPool pool(2);
    const auto ui_thread = std::this_thread::get_id();
    std::atomic<bool> worker_off_ui{false};
    std::optional<int> result;
    bool continued_on_ui = false;
    Task kept = pool.spawn<int>(
        [&] {
            worker_off_ui = std::this_thread::get_id() != ui_thread;
            return 42;
        },
        [&](int v) {
            result = v;
            continued_on_ui = std::this_thread::get_id() == ui_thread;
        });
    bool late = false;
    std::atomic<bool> late_work_done{false};
    {
        Task dropped = pool.spawn<int>(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                late_work_done = true;
                return 1;
            },
            [&](int) { late = true; });
    }
    ASSERT_TRUE(wait_until([&] { return result.has_value() && late_work_done.load(); }));
    spin(30);
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(worker_off_ui);
    EXPECT_TRUE(continued_on_ui);
    EXPECT_FALSE(late);
}

TEST_F(Executor, ChannelDeliversInOrderWhileTheReceiverLives) {
    std::vector<int> got;
    auto [sender, receiver] = channel<int>([&](int v) { got.push_back(v); });
    std::thread producer([sender = sender] {
        for (int i = 0; i < 100; ++i)
            sender.send(i);
    });
    producer.join();
    ASSERT_TRUE(wait_until([&] { return got.size() == 100; }));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(got[static_cast<std::size_t>(i)], i);
    receiver.close();
    EXPECT_FALSE(sender.send(7));
    spin(10);
    EXPECT_EQ(got.size(), 100u);
}

} // namespace
} // namespace brivanta::ui
