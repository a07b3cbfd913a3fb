/*
 * Exercises the named and socket-based means of passing data and signals between processes: shared
 * memory blocks, events, and messages sent with credentials. The block and event tests open a
 * second handle by name and check that what is done through one shows through the other. The
 * socket tests poll a listener while a thread or a child process sends and waits for its answer.
 * Object names carry this process's pid, and socket files lie in a temporary folder of their own.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "platform/named_event.hpp"
#include "platform/peer_socket.hpp"
#include "platform/process.hpp"
#include "platform/process_watch.hpp"
#include "platform/shared_block.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::platform {
namespace {

// The pid keeps two test runs at the same time from meeting on one object. The same word gives the
// same name within a run, which is how a test opens what it has created.
std::string unique_name(std::string_view what) { return fmt::format("Local\\LumetraTest.{}.{}", ::getpid(), what); }

// The inner scope is part of the test: both handles, the creator's and the opened one, are gone at
// its end, and only then must the name no longer open.
TEST(SharedBlock, CreatedExclusivelyZeroedSharedAndUnlinkedOnDrop) {
    const auto name = unique_name("block");
    {
        auto block = SharedBlock::create(name, 80);
        ASSERT_TRUE(block) << block.error().message().en;
        // Byte 79 is the last of the 80 asked for, so the zeroing has to reach the end of the
        // block.
        EXPECT_EQ(static_cast<const std::uint8_t*>(block->data())[79], 0);
        // A second create under a living name must fail as busy and not hand out the existing
        // block.
        auto again = SharedBlock::create(name, 80);
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error().kind(), core::ErrorKind::busy);
        auto opened = SharedBlock::open(name, 80);
        ASSERT_TRUE(opened);
        static_cast<std::uint8_t*>(block->data())[3] = 0x5A;
        EXPECT_EQ(static_cast<const std::uint8_t*>(opened->data())[3], 0x5A);
        EXPECT_FALSE(SharedBlock::open(name, 8192)) << "a smaller object than asked is refused";
    }
    EXPECT_FALSE(SharedBlock::open(name, 80));
}

TEST(NamedEvent, AutoResetLetsOneWaitThroughManualStays) {
    auto automatic = NamedEvent::create(unique_name("auto"), EventReset::Auto);
    auto manual = NamedEvent::create(unique_name("manual"), EventReset::Manual);
    ASSERT_TRUE(automatic && manual);
    auto other_side = NamedEvent::open(unique_name("auto"), EventReset::Auto);
    ASSERT_TRUE(other_side);
    // The signal goes in through the second handle and is taken through the first, which shows
    // that both reach one event. The first try_take uses it up, so the second finds nothing, while
    // the manual event stays set for both of its calls.
    other_side->signal();
    manual->signal();
    EXPECT_TRUE(automatic->try_take());
    EXPECT_FALSE(automatic->try_take());
    EXPECT_TRUE(manual->try_take());
    EXPECT_TRUE(manual->try_take());
}

TEST(NamedEvent, WaitWakesOnASignalFromAnotherThreadOrOnTheProcessEnd) {
    auto first = NamedEvent::create(unique_name("first"), EventReset::Auto);
    auto second = NamedEvent::create(unique_name("second"), EventReset::Auto);
    ASSERT_TRUE(first && second);
    // The wait reports an event by its place in this array, so a signal on second is expected as
    // index 1.
    NamedEvent* events[] = {&*first, &*second};
    std::thread signaller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        second->signal();
    });
    // With -1 there is no process to watch, and no time limit is given, so only the signal sent
    // after about 30 ms ends this wait.
    auto woke = wait_for_events(events, -1);
    signaller.join();
    ASSERT_TRUE(woke && woke->event);
    EXPECT_EQ(*woke->event, 1u);

    // Nobody signals: the end of the watched process ends the wait.
    auto child = Process::spawn({"/bin/sleep", {"0.1"}, {}});
    ASSERT_TRUE(child);
    auto watch = ProcessWatch::open(child->pid());
    ASSERT_TRUE(watch);
    // The earlier wait has used up the signal on second, an auto-reset event. Were it still set,
    // this wait could return for the event and not for the end of the process.
    auto ended = wait_for_events(events, watch->fd());
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->process_ended);
    EXPECT_FALSE(ended->event);
    (void)child->wait(std::nullopt);
    // Running out of time is a success that carries no event, not an error, so callers have to
    // look at the event field.
    auto limited = wait_for_events(events, -1, 20);
    ASSERT_TRUE(limited);
    EXPECT_FALSE(limited->event);
}

// Each message arrives with its sender's credentials, and with the descriptor it carried, if any.
TEST(PeerSocket, SameUserMessageArrivesWithItsCredentialsAndAttachment) {
    testing::TempDataDir folder;
    auto listener = PeerListener::listen(folder.path() / "peer.sock");
    ASSERT_TRUE(listener);
    int pipe_ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipe_ends), 0);
    // The wrappers own both pipe ends from here on, so they are closed on every way out of the
    // test, a failed assertion included.
    const core::UniqueFd pipe_read(pipe_ends[0]), pipe_write(pipe_ends[1]);
    // This byte waits in the pipe until the second round, where it is read through the descriptor
    // that arrived with the message.
    ASSERT_EQ(::write(pipe_write.get(), "x", 1), 1);
    // The first round sends no descriptor (-1) and the second sends the read end, both through the
    // same listener.
    for (const int attach : {-1, pipe_read.get()}) {
        core::Result<std::uint8_t> answer = std::uint8_t{9};
        // The sender needs a thread of its own because send_peer_message returns the receiver's
        // answer, and that answer is given further down by this thread. The result is read only
        // after the join, so it needs no lock.
        std::thread sender_thread([&] {
            const std::array<std::uint8_t, 3> bytes{1, 2, 3};
            answer = send_peer_message(folder.path() / "peer.sock", bytes, 2000, attach);
        });
        std::optional<PeerMessage> message;
        // accept_one can succeed with no message yet, so it is asked up to 200 times, 5 ms apart,
        // or about one second in all.
        for (int i = 0; i < 200 && !message; ++i) {
            auto accepted = listener->accept_one();
            ASSERT_TRUE(accepted);
            message = std::move(*accepted);
            if (!message) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(message);
        EXPECT_EQ(message->bytes, (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_EQ(message->uid, ::getuid());
        ASSERT_EQ(static_cast<bool>(message->attached), attach >= 0);
        if (message->attached) {
            // Another descriptor of the same pipe: it reads what was written to ours.
            char got = 0;
            // Sender and receiver share one process and so one descriptor table, where a passed
            // descriptor must show up under a new number.
            EXPECT_NE(message->attached.get(), attach);
            EXPECT_EQ(::read(message->attached.get(), &got, 1), 1);
            EXPECT_EQ(got, 'x');
        }
        reply_to_peer(*message, kPeerAccepted);
        sender_thread.join();
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, kPeerAccepted);
    }
}

// A sender of another uid is refused by its credentials, even where the file system would let it
// connect. Needs root to run the sender as another user.
TEST(PeerSocket, AnotherUserIsRefusedUnread) {
    if (::geteuid() != 0 || !std::filesystem::exists("/usr/bin/setpriv")) {
        GTEST_SKIP() << "needs root and setpriv to send as another user";
    }
    testing::TempDataDir folder;
    // Uid 65534 has to get through this folder to the socket. With the folder and the socket file
    // open to all, a refusal can only come from the credential check.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
    const auto path = folder.path() / "peer.sock";
    auto listener = PeerListener::listen(path);
    ASSERT_TRUE(listener);
    ::chmod(path.c_str(), 0777);
    auto sender = Process::spawn({"/usr/bin/setpriv",
                                  {"--reuid=65534", "--regid=65534", "--clear-groups",
                                   testing::test_peer_path("peer_message_sender").string(), path.string()},
                                  {}});
    ASSERT_TRUE(sender);
    std::optional<PeerMessage> message;
    // The refusal happens inside accept_one, which still returns a success without a message, so
    // the loop watches the refused count. It gives up after 400 tries of 5 ms, about two seconds.
    for (int i = 0; i < 400 && listener->refused() == 0; ++i) {
        auto accepted = listener->accept_one();
        ASSERT_TRUE(accepted);
        if (*accepted) message = std::move(*accepted);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(listener->refused(), 1u);
    EXPECT_FALSE(message);
    auto status = sender->wait(std::nullopt);
    ASSERT_TRUE(status && *status);
    // The sender program exits 3 when it got an answer other than kPeerAccepted and 1 when it got
    // none, so 3 shows that the refusal was really sent.
    EXPECT_EQ(**status, 3) << "the sender reads the refusal byte";
}

}  // namespace
}  // namespace brivanta::platform
