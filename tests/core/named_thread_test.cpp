#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/failure_record.hpp"
#include "core/named_thread.hpp"
#include "support/command_output.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::core {
namespace {

class NamedThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_failure_sink([this](const std::string& line) { lines_.push_back(line); });
    }
    void TearDown() override { set_failure_sink({}); }

    std::vector<std::string> lines_;
};

// A detached worker can end while the process runs its exit handlers, after the statics made
// before it were destroyed: its end still finds the thread registry and the failure log.
TEST(NamedThreadAtExit, AThreadEndingDuringExitFindsItsRegistryAndFailureLog) {
    const std::string out = testing::run_output(testing::test_peer_path("thread_ends_after_exit").string() +
                                                " 2>&1; echo status=$?");
    // The record names the thread: its name was still in the registry.
    EXPECT_NE(out.find(R"("thread":"late-worker")"), std::string::npos) << out;
    EXPECT_EQ(out.find("AddressSanitizer"), std::string::npos) << out;
    EXPECT_NE(out.find("status=0"), std::string::npos) << out;
}

TEST_F(NamedThreadTest, KeepsTheFullNameAndGivesTheKernelFifteenBytes) {
    std::string seen_full;
    char seen_kernel[32] = {};
    {
        NamedThread thread("BrivantaCaptureStandbyController", [&](CancelToken) -> Result<void> {
            seen_full = current_thread_name();
            pthread_getname_np(pthread_self(), seen_kernel, sizeof seen_kernel);
            return ok();
        });
    }
    EXPECT_EQ(seen_full, "BrivantaCaptureStandbyController");
    EXPECT_STREQ(seen_kernel, "BrivantaCapture");
    EXPECT_TRUE(lines_.empty());
}

TEST_F(NamedThreadTest, KernelNameNeverSplitsAUtf8Character) {
    // "ab截图线程" is 2 + 4 × 3 = 14 bytes; the next character would end at byte 17.
    EXPECT_EQ(kernel_thread_name("ab截图线程工作"), "ab截图线程");
    EXPECT_EQ(kernel_thread_name("short"), "short");
}

TEST_F(NamedThreadTest, EscapingExceptionsAndErrorsBecomeFailureRecords) {
    { NamedThread thrower("ocr-worker", [](CancelToken) -> Result<void> { throw std::runtime_error("boom"); }); }
    { NamedThread failer("grab-worker", [](CancelToken) -> Result<void> {
        return Error::io({"读取失败", "Reading failed"});
    }); }
    auto failures = recent_failures();
    ASSERT_GE(failures.size(), 2u);
    const auto& thrown = failures[failures.size() - 2];
    EXPECT_EQ(thrown.thread, "ocr-worker");
    EXPECT_EQ(thrown.kind, ErrorKind::internal);
    EXPECT_NE(thrown.message.zh.find("boom"), std::string::npos);
    const auto& failed = failures.back();
    EXPECT_EQ(failed.thread, "grab-worker");
    EXPECT_EQ(failed.message.en, "Reading failed");
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_NE(lines_[1].find("\"_qpc\":"), std::string::npos);
    EXPECT_NE(lines_[1].find("\"thread\":\"grab-worker\""), std::string::npos);
}

TEST_F(NamedThreadTest, DestructionCancelsTheBodyAndJoins) {
    std::atomic<bool> finished{false};
    {
        NamedThread worker("waiter", [&](CancelToken token) -> Result<void> {
            while (!token.is_cancelled()) std::this_thread::yield();
            finished = true;
            return ok();
        });
    }
    EXPECT_TRUE(finished);
}


// A bounded join takes a thread that ends once cancelled, and leaves one that is stuck behind
// after the limit instead of waiting for it.
TEST_F(NamedThreadTest, JoinWithinLeavesAStuckThreadBehind) {
    NamedThread obliging("obliging", [](CancelToken token) -> Result<void> {
        while (!token.is_cancelled()) std::this_thread::yield();
        return ok();
    });
    EXPECT_TRUE(obliging.join_within(std::chrono::seconds(5)));
    EXPECT_FALSE(obliging.joinable());

    struct Stuck {
        std::atomic<bool> release{false};
        std::atomic<bool> ended{false};
    };
    auto stuck = std::make_shared<Stuck>();
    NamedThread hung("hung", [stuck](CancelToken) -> Result<void> {
        while (!stuck->release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stuck->ended = true;
        return ok();
    });
    EXPECT_FALSE(hung.join_within(std::chrono::milliseconds(20)));
    EXPECT_FALSE(hung.joinable());
    stuck->release = true;
    while (!stuck->ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace
}  // namespace brivanta::core
