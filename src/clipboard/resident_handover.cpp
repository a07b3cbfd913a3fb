#include "clipboard/resident_handover.hpp"

#include "mailbox/mailbox_wire.hpp"
#include "platform/peer_socket.hpp"

namespace brivanta::clipboard {

namespace {

// The resident maps the file and takes the selection (a few server round trips) before it answers.
constexpr int kHandOverAnswerMs = 2000;

}  // namespace

std::vector<std::uint8_t> clipboard_hand_over_packet() { return mailbox::encode_copy_data(kClipboardHandOverTag, {}); }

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

}  // namespace brivanta::clipboard
