/*
 * Exercises the shared block and the two signals through which a requester hands one capture
 * request to a waiting standby. The standby's side creates the channel and stores Ready, a
 * requester opens it by the same identity and publishes, and the standby then consumes the block.
 * Consuming has three outcomes: a request, a success without one when a stop came first, or an
 * error for a repeated or invalid request. Both sides run in this process, so names differ between
 * tests only by the standby token. The last tests cover who owns a name: an existing one is
 * refused, and those of ended processes are swept.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <thread>

#include "capture/standby_channel.hpp"
#include "platform/shared_block.hpp"

namespace brivanta::capture {
namespace {

// An identity no other test process shares: our own pid as the standby's.
StandbyIdentity test_identity(std::uint64_t token = 7) {
    // The pid is the same for every test here, so each passes its own token; a name still in use
    // would make creation fail.
    return {0xABC, token, 0x1200007, 4242, static_cast<std::uint32_t>(::getpid())};
}
constexpr std::uint64_t kStandbyWindow = 0x2400003;

// Plays the standby: creates the channel, marks it Ready by hand and hands ownership to the test,
// which must keep it alive while others open it by name.
StandbyChannel ready_channel(const StandbyIdentity& identity) {
    auto channel = create_standby_channel(identity, kStandbyWindow);
    EXPECT_TRUE(channel) << channel.error().message().zh;
    store_state(channel->block(), StandbyState::Ready);
    return std::move(*channel);
}

TEST(StandbyChannel, NamesCarryBothTokensAsSixteenHexDigits) {
    // The process ids appear in decimal and the tokens as padded lower-case hex. The window, 0
    // here, is not part of the name.
    EXPECT_EQ(standby_object_name({0xABC, 7, 0, 4242, 99}, "metadata"),
              "Local\\Brivanta.Capture.IPC.v3.4242.99.0000000000000abc.0000000000000007.metadata");
}

TEST(StandbyChannel, PublishedRequestIsConsumedExactlyOnce) {
    const auto identity = test_identity(1);
    auto channel = ready_channel(identity);
    auto opened = open_standby_channel(identity);
    ASSERT_TRUE(opened);
    // The first and last values of the request are its mode and its time stamp, as the checks
    // after consuming show.
    ASSERT_TRUE(publish_standby_request(*opened, identity, kStandbyWindow, {2, 0, 1234}, true));
    EXPECT_TRUE(channel.request.try_take());
    auto consumed = consume_standby_request(channel.block());
    ASSERT_TRUE(consumed && *consumed);
    EXPECT_EQ((*consumed)->request_mode, 2u);
    EXPECT_EQ((*consumed)->request_qpc, 1234);
    EXPECT_EQ(channel.block().foreground_grant, 1u);
    EXPECT_TRUE(channel.foreground_complete.try_take());
    EXPECT_TRUE(channel.foreground_complete.try_take()) << "manual reset stays signalled";
    // The block still holds the old metadata, but its state is no longer Published, so a second
    // look is an error and not a second capture.
    auto again = consume_standby_request(channel.block());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message().zh, "待命 IPC 收到未发布或重复的请求信号");
}

TEST(StandbyChannel, InvalidMetadataIsConsumedThenRefused) {
    const auto identity = test_identity(2);
    auto channel = ready_channel(identity);
    auto& block = channel.block();
    // Each pair has one bad field: mode 3 with a usable stamp, then the usable mode 0 with a zero
    // stamp.
    const std::pair<std::uint32_t, std::int64_t> cases[] = {{3, 10}, {0, 0}};
    for (const auto& [mode, qpc] : cases) {
        // Written straight into the block, without publish_standby_request, so that the consumer's
        // own validation is what refuses. The state comes last because Published announces that
        // the fields are complete.
        block.request_mode = mode;
        block.request_qpc = qpc;
        store_state(block, StandbyState::Published);
        auto consumed = consume_standby_request(block);
        ASSERT_FALSE(consumed);
        EXPECT_EQ(consumed.error().message().zh, "待命 IPC 已发布的请求元数据无效");
        // A refused request is used up as well, so the same bad metadata cannot be picked up
        // again.
        EXPECT_EQ(load_state(block), static_cast<std::uint32_t>(StandbyState::Consumed));
    }
}

TEST(StandbyChannel, StopBeforeTheRequestLeavesTheStateAlone) {
    const auto identity = test_identity(3);
    auto channel = ready_channel(identity);
    store_state(channel.block(), StandbyState::Published);
    signal_standby_stop(channel);
    auto consumed = consume_standby_request(channel.block());
    ASSERT_TRUE(consumed);
    // The stop wins even over a request already published, and it is reported as a success with no
    // value.
    EXPECT_FALSE(*consumed);
    EXPECT_EQ(load_state(channel.block()), static_cast<std::uint32_t>(StandbyState::Published));
    // Stopping also raises the request signal, which wakes a waiting standby. Waking therefore
    // does not prove there is a request; consuming has to tell the two apart.
    EXPECT_TRUE(channel.request.try_take());
}

TEST(StandbyChannel, BindingCheckRefusesAnotherWindowAndBadGrants) {
    const auto identity = test_identity(4);
    auto channel = ready_channel(identity);
    auto& block = channel.block();
    EXPECT_TRUE(check_standby_block(block, identity, kStandbyWindow));
    EXPECT_FALSE(check_standby_block(block, identity, kStandbyWindow + 1));
    block.foreground_grant = 3;
    EXPECT_FALSE(check_standby_block(block, identity, kStandbyWindow));
    // Clears the bad grant first, so that the next refusal can come only from the unknown state 7.
    block.foreground_grant = 0;
    block.state = 7;
    EXPECT_FALSE(check_standby_block(block, identity, kStandbyWindow));
}

TEST(StandbyChannel, ExistingNamesAreNeverTakenOver) {
    const auto identity = test_identity(5);
    auto first = create_standby_channel(identity, kStandbyWindow);
    ASSERT_TRUE(first);
    auto second = create_standby_channel(identity, kStandbyWindow);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message().zh, "待命 IPC 映射同名对象已存在；拒绝覆盖");
}

TEST(StandbyChannel, TwoRequestersRacingOneWins) {
    const auto identity = test_identity(6);
    auto channel = ready_channel(identity);
    auto a = open_standby_channel(identity);
    auto b = open_standby_channel(identity);
    ASSERT_TRUE(a && b);
    // Each thread writes only its own result, and both are read after the joins, so the results
    // need no lock.
    core::Result<void> first = core::ok(), second = core::ok();
    std::thread one([&] { first = publish_standby_request(*a, identity, kStandbyWindow, {0, 0, 5}, true); });
    std::thread two([&] { second = publish_standby_request(*b, identity, kStandbyWindow, {1, 0, 6}, true); });
    one.join();
    two.join();
    // Unequal outcomes mean exactly one publish succeeded; two successes or two failures would
    // both fail here.
    EXPECT_NE(first.has_value(), second.has_value());
}

TEST(StandbyChannel, ObjectsOfEndedStandbyProcessesAreSwept) {
    // A dead owner: a pid far above any live one.
    StandbyIdentity dead = test_identity(8);
    dead.standby_pid = 4'000'000;
    // What a crashed standby leaves: a named object nobody will unlink.
    const std::string left = platform::shared_object_name(standby_object_name(dead, "metadata"));
    const int fd = ::shm_open(left.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // A new shared memory object has length zero. Giving it the full block size means the open
    // further down fails because the name is gone, not because the object is too short.
    ASSERT_EQ(::ftruncate(fd, kStandbyBlockBytes), 0);
    ::close(fd);
    auto ours = create_standby_channel(test_identity(9), kStandbyWindow);
    ASSERT_TRUE(ours);
    // At least one, since these names are visible beyond this process and other leftovers may be
    // swept in the same pass.
    EXPECT_GE(sweep_dead_standby_objects(), 1u);
    EXPECT_FALSE(platform::SharedBlock::open(standby_object_name(dead, "metadata"), kStandbyBlockBytes));
    // The sweep must spare the channel of a process that is still running, in this case our own.
    EXPECT_TRUE(open_standby_channel(test_identity(9)));
}

}  // namespace
}  // namespace brivanta::capture
