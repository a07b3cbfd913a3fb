/*
 * Checks who ends up handling a tray request: the resident listening on its mailbox, or a studio
 * process started in its place. FakeResident plays the resident on a real socket in a temporary
 * directory, while Starter records the arguments a start would have been given. A resident that
 * refuses or stays silent makes the send fail. The starter is used only when nobody listens or the
 * path cannot go through the mailbox.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "mailbox/mailbox_wire.hpp"
#include "mailbox/tray_request_sender.hpp"
#include "platform/peer_socket.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::mailbox {
namespace {

// Records what the sender would start instead of asking the resident.
struct Starter {
    // Empty means the starter was never called, which differs from being called with an empty
    // argument list.
    std::optional<std::vector<std::string>> started;
    StudioStarter bind() {
        // The returned function writes through `this`, so the Starter has to outlive it.
        return [this](std::vector<std::string> arguments) -> core::Result<void> {
            started = std::move(arguments);
            return {};
        };
    }
};

// A resident's mailbox that answers its first packet with `answer` (none: it never answers).
class FakeResident {
public:
    // The listener is opened before the thread starts and before the constructor returns, so a
    // sender can connect right away.
    FakeResident(const std::filesystem::path& runtime_dir, std::optional<std::uint8_t> answer)
        : listener_(*platform::PeerListener::listen(resident_mailbox_path(runtime_dir))) {
        // The mailbox stays open but nothing accepts from it, which leaves the sender without an
        // answer.
        if (!answer) return;
        thread_ = std::thread([this, answer] {
            // The polling is bounded to 600 rounds of 5 ms, about 3 seconds, so that joining the
            // thread ends even if no sender ever comes.
            for (int i = 0; i < 600 && !received_; ++i) {
                if (auto accepted = listener_.accept_one(); accepted && *accepted) {
                    // Stored before the reply goes out, and read by the test only after the join
                    // in received(), so the two threads need no lock.
                    received_ = decode_copy_data((*accepted)->bytes);
                    platform::reply_to_peer(**accepted, *answer);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~FakeResident() {
        // A std::thread destroyed while joinable terminates the process, and this one still uses
        // the members.
        if (thread_.joinable()) thread_.join();
    }
    FakeResident(const FakeResident&) = delete;
    FakeResident& operator=(const FakeResident&) = delete;

    // The packet it took, once the sender has its answer.
    const std::optional<CopyData>& received() {
        if (thread_.joinable()) thread_.join();
        return received_;
    }

private:
    platform::PeerListener listener_;
    std::optional<CopyData> received_;
    std::thread thread_;
};

std::string text_of(const CopyData& data) { return {data.bytes.begin(), data.bytes.end()}; }

TEST(TrayRequestSender, TheResidentTakesTheRequestAndNothingStarts) {
    testing::TempDataDir runtime;
    FakeResident resident(runtime.path(), platform::kPeerAccepted);
    Starter starter;
    const TrayRequest request{TrayRequest::Kind::pin_edit_file, "/home/u/a b.png"};
    EXPECT_TRUE(send_tray_request(runtime.path(), request, starter.bind()));
    ASSERT_TRUE(resident.received());
    EXPECT_EQ(resident.received()->tag, kPinRequestTag);
    // On the wire the kind's word and the path are separated by one newline; the space in the path
    // stays unescaped.
    EXPECT_EQ(text_of(*resident.received()), "pin-edit-file\n/home/u/a b.png");
    EXPECT_FALSE(starter.started);
}

TEST(TrayRequestSender, ARefusingOrSilentResidentIsReportedAndNothingStarts) {
    // Refusal and silence have to end in the same message, and neither may fall back to the
    // starter.
    for (const std::optional<std::uint8_t> answer : {std::optional(platform::kPeerRefused), std::optional<std::uint8_t>()}) {
        testing::TempDataDir runtime;
        FakeResident resident(runtime.path(), answer);
        Starter starter;
        const auto sent = send_tray_request(runtime.path(), {TrayRequest::Kind::pin_file, "/p.png"}, starter.bind());
        ASSERT_FALSE(sent);
        EXPECT_EQ(sent.error().message().en, "The tray did not accept the request; try again");
        EXPECT_EQ(sent.error().message().zh, "托盘未接受请求，请稍后重试");
        EXPECT_FALSE(starter.started);
    }
}

TEST(TrayRequestSender, WithoutAResidentOrForAPathTheMailboxCannotCarryTheStudioStarts) {
    const std::string record = "pin-0123456789abcdef0123456789abcdef-1";
    testing::TempDataDir runtime;
    {
        Starter starter; // no mailbox at all
        EXPECT_TRUE(send_tray_request(runtime.path(), {TrayRequest::Kind::pin_record, record}, starter.bind()));
        EXPECT_EQ(starter.started, (std::vector<std::string>{"--pin-record", record}));
    }
    {
        // An ordinary file at the mailbox path counts as no resident. It is removed again below
        // because FakeResident listens on that same path.
        std::ofstream(resident_mailbox_path(runtime.path())) << "left behind"; // nobody listens there
        Starter starter;
        EXPECT_TRUE(send_tray_request(runtime.path(), {TrayRequest::Kind::pin_file, "/a.png"}, starter.bind()));
        EXPECT_EQ(starter.started, (std::vector<std::string>{"--pin-file", "/a.png"}));
        std::filesystem::remove(resident_mailbox_path(runtime.path()));
    }
    // This resident never answers. Had the sender asked it, the send would have failed as in the
    // test above, so success shows it was passed over.
    FakeResident resident(runtime.path(), std::nullopt);
    // The first path is not valid UTF-8. The second is kCopyDataLimit + 1 bytes with its slash,
    // too long even before the kind's word is added.
    for (const std::string& path : {std::string("/pics/\xff\xfe.png"), "/" + std::string(kCopyDataLimit, 'a')}) {
        Starter starter; // the resident would be handed another name, or none
        EXPECT_TRUE(send_tray_request(runtime.path(), {TrayRequest::Kind::pin_file, path}, starter.bind()));
        EXPECT_EQ(starter.started, (std::vector<std::string>{"--pin-file", path}));
    }
    const StudioStarter failing = [](std::vector<std::string>) -> core::Result<void> {
        return std::unexpected(core::Error::not_found({"找不到程序", "No program"}));
    };
    // Nothing creates this directory, so the sender turns to the starter, whose own error has to
    // reach the caller.
    const auto sent = send_tray_request(runtime.path() / "elsewhere", {TrayRequest::Kind::pin_file, "/a.png"}, failing);
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().message().en, "No program");
}

}  // namespace
}  // namespace brivanta::mailbox
