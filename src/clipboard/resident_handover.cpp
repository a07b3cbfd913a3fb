#include "clipboard/resident_handover.hpp"

#include "mailbox/mailbox_wire.hpp"
#include "platform/peer_socket.hpp"

namespace brivanta::clipboard {

namespace {

// The resident maps the file and takes the selection (a few server round trips) before it answers.
constexpr int kHandOverAnswerMs = 2000;

}  // namespace

std::vector<std::uint8_t> clipboard_hand_over_packet() { return mailbox::encode_copy_data(kClipboardHandOverTag, {}); }
std::vector<std::uint8_t> clipboard_channel_packet() { return mailbox::encode_copy_data(kClipboardChannelTag, {}); }

Result<bool> ResidentMailboxClipboard::take_clipboard(std::span<const platform::ClipboardItem> items) {
    const auto socket = mailbox::resident_mailbox_path(runtime_dir_);
    std::error_code missing;
    if (!std::filesystem::exists(socket, missing)) return false;
    BRIVANTA_TRY(const auto content, platform::sealed_clipboard_content(items));
    const auto answer = platform::send_peer_message(socket, clipboard_hand_over_packet(), kHandOverAnswerMs, content.get());
    // No resident behind the socket (one that crashed left it), or one that did not answer: the
    // background owner keeps the copy instead.
    return answer && *answer == platform::kPeerAccepted;
}

ResidentClipboard::Channel ResidentMailboxClipboard::open_clipboard_channel() {
    const auto socket = mailbox::resident_mailbox_path(runtime_dir_);
    std::error_code missing;
    if (!std::filesystem::exists(socket, missing)) return {};
    auto ends = platform::ClipboardOwnerLaunch::connected();
    if (!ends) return {};
    auto& [launch, theirs] = *ends;
    const auto answer = platform::send_peer_message(socket, clipboard_channel_packet(), kHandOverAnswerMs, theirs.get());
    if (!answer || *answer != platform::kPeerAccepted) return {};
    return {.launch = std::move(launch), .whole = false};
}

}  // namespace brivanta::clipboard
