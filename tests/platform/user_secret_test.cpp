#include <gtest/gtest.h>

#include <barrier>
#include <thread>
#include <vector>

#include "platform/user_secret.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::platform {
namespace {

// Threads that protect their first secret at the same moment all create the one key: each must
// end with a usable key, and what any of them sealed must open with it.
TEST(UserSecret, ThreadsCreatingTheKeyTogetherAllGetTheSameUsableKey) {
    constexpr std::size_t kThreads = 8;
    for (int round = 0; round < 40; ++round) {
        testing::TempDataDir temp;
        const auto folder = temp.path() / "data";
        std::barrier start(static_cast<std::ptrdiff_t>(kThreads));
        std::vector<core::Result<std::vector<std::uint8_t>>> sealed(kThreads, std::vector<std::uint8_t>{});
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                const std::uint8_t plain[] = {static_cast<std::uint8_t>(i)};
                start.arrive_and_wait();
                sealed[i] = protect_for_user(plain, "test", folder);
            });
        }
        for (auto& thread : threads) thread.join();
        for (std::size_t i = 0; i < kThreads; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(sealed[i]) << "round " << round << ": " << sealed[i].error().message().en;
            auto plain = unprotect_for_user(*sealed[i], "test", folder);
            ASSERT_TRUE(plain) << "round " << round << ": " << plain.error().message().en;
            EXPECT_EQ(*plain, std::vector<std::uint8_t>{static_cast<std::uint8_t>(i)});
        }
    }
}

}  // namespace
}  // namespace brivanta::platform
