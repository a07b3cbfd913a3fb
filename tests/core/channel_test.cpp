#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/channel.hpp"

namespace brivanta::core {
namespace {

using std::chrono::milliseconds;

TEST(Channel, ReceiverNoticesThatEverySenderEnded) {
    auto [sender, receiver] = Channel<int>::make();
    auto copy = sender;
    ASSERT_TRUE(sender.send(7));
    {
        [[maybe_unused]] auto gone = std::move(sender);
    }
    // One copy still holds the sending end open: nothing more arrives, yet nothing has ended.
    EXPECT_EQ(*receiver.receive(std::nullopt), 7);
    const auto waiting = receiver.receive(milliseconds(1));
    ASSERT_FALSE(waiting);
    EXPECT_EQ(waiting.error().kind(), ErrorKind::timeout);
    EXPECT_EQ(waiting.error().message().zh, "timed out waiting on channel");

    // The last copy sends, then ends: the value still arrives, and only then the end shows.
    std::thread last([copy = std::move(copy)] { copy.send(8); });
    last.join();
    EXPECT_EQ(*receiver.receive(std::nullopt), 8);
    const auto ended = receiver.receive(std::nullopt);
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().kind(), ErrorKind::internal);
    EXPECT_EQ(ended.error().message().zh, "channel is empty and sending half is closed");
}

TEST(Channel, SenderNoticesThatTheReceiverEnded) {
    struct Case { const char* name; bool close_explicitly; };
    for (const auto& c : {Case{"dropped", false}, Case{"closed", true}}) {
        SCOPED_TRACE(c.name);
        auto [sender, receiver] = Channel<std::string>::make();
        if (c.close_explicitly) {
            receiver.close();
            EXPECT_FALSE(receiver.try_receive());
        } else {
            [[maybe_unused]] auto gone = std::move(receiver);
        }
        EXPECT_FALSE(sender.send("late"));
    }
}

// A one-message channel refuses a second value until the first was taken; a wider one keeps
// the order of everything sent.
TEST(Channel, CapacityBoundsTheWaitingValuesAndOrderIsKept) {
    auto [one_sender, one_receiver] = Channel<int>::make();
    EXPECT_TRUE(one_sender.send(1));
    EXPECT_FALSE(one_sender.send(2));
    EXPECT_EQ(one_receiver.try_receive(), 1);
    EXPECT_FALSE(one_receiver.try_receive());
    EXPECT_TRUE(one_sender.send(3));
    EXPECT_EQ(*one_receiver.receive(milliseconds(0)), 3);

    auto [sender, receiver] = Channel<int>::make(Channel<int>::kUnbounded);
    std::thread producer([sender = sender] {
        for (int i = 0; i < 1000; ++i) ASSERT_TRUE(sender.send(i));
    });
    for (int i = 0; i < 1000; ++i) {
        const auto value = receiver.receive(std::nullopt);
        ASSERT_TRUE(value);
        ASSERT_EQ(*value, i);
    }
    producer.join();
}

}  // namespace
}  // namespace brivanta::core
