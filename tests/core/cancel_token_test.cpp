#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "core/cancel_token.hpp"

namespace brivanta::core {
namespace {

CancelHook counting_hook(std::atomic<int>& calls) {
    return std::make_shared<std::function<Result<void>()>>([&calls]() -> Result<void> {
        ++calls;
        return ok();
    });
}

// Cancels racing on copies of one source end in one cancellation: one hook call, one
// `CancelledNow`, and every token taken before or after sees it.
TEST(CancelToken, RacingCancelsCallTheHookOnce) {
    constexpr int kThreads = 8;
    for (int round = 0; round < 20; ++round) {
        const CancelSource source;
        const CancelToken taken = source.token();
        std::atomic<int> calls{0};
        ASSERT_TRUE(taken.register_hook(counting_hook(calls)));
        std::atomic<int> cancelled_now{0};
        std::barrier start(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, copy = source] {
                start.arrive_and_wait();
                const auto outcome = copy.cancel();
                if (outcome && *outcome == CancelOutcome::CancelledNow) ++cancelled_now;
            });
        }
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(cancelled_now, 1);
        EXPECT_TRUE(taken.is_cancelled());
        EXPECT_TRUE(source.token().is_cancelled());
        EXPECT_EQ(taken.identity(), source.identity());
    }
}

TEST(CancelToken, CheckGivesTheSourcesWordsWithTheCancelledKind) {
    const CancelSource plain;
    const CancelSource worded({.cancelled = {"导出已取消", "Export cancelled"}});
    EXPECT_TRUE(plain.check());
    plain.cancel_and_drop();
    worded.cancel_and_drop();
    ASSERT_FALSE(plain.check());
    ASSERT_FALSE(worded.check());
    EXPECT_TRUE(is_cancelled_error(plain.check().error()));
    EXPECT_EQ(plain.check().error().message(), Error::cancelled().message());
    EXPECT_TRUE(is_cancelled_error(worded.check().error()));
    EXPECT_EQ(worded.check().error().message().en, "Export cancelled");
}

// A default token belongs to no source: it never fires, so a hook on it is accepted and never
// called, and removing it is harmless.
TEST(CancelToken, DefaultTokenNeverFires) {
    const CancelToken never;
    std::atomic<int> calls{0};
    const auto hook = counting_hook(calls);
    EXPECT_TRUE(never.register_hook(hook));
    never.remove_hook(hook);
    EXPECT_FALSE(never.is_cancelled());
    EXPECT_TRUE(never.check());
    EXPECT_EQ(never.identity(), nullptr);
    EXPECT_EQ(calls, 0);
}

// A moved source still cancels: moves copy, so no source is ever left without its record.
TEST(CancelToken, MovedSourceKeepsItsRecord) {
    CancelSource source;
    const CancelToken token = source.token();
    CancelSource moved = std::move(source);
    moved.cancel_and_drop();
    EXPECT_TRUE(token.is_cancelled());
    EXPECT_EQ(*source.cancel(), CancelOutcome::AlreadyCancelled);  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace brivanta::core
