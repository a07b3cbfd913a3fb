#include "clipboard/resident_handover.hpp"

#include "core/little_endian.hpp"
#include "platform/peer_socket.hpp"

namespace brivanta::clipboard {

namespace {

constexpr std::uint32_t kCopyDataMagic = 0x4C4D4344;  // "LMCD", the mailbox's copy-data packets
// The resident maps the file and takes the selection (a few server round trips) before it answers.
constexpr int kHandOverAnswerMs = 2000;

}  // namespace

std::filesystem::path resident_mailbox_path(const std::filesystem::path& runtime_dir) { return runtime_dir / "resident.sock"; }

std::vector<std::uint8_t> clipboard_hand_over_packet() {
    std::vector<std::uint8_t> packet(8);
    core::store_little_endian(packet.data(), kCopyDataMagic);
    core::store_little_endian(packet.data() + 4, kClipboardHandOverTag);
    return packet;
}

Result<bool> ResidentMailboxClipboard::take_clipboard(std::span<const platform::ClipboardItem> items) {
    const auto mailbox = resident_mailbox_path(runtime_dir_);
    std::error_code missing;
    if (!std::filesystem::exists(mailbox, missing)) return false;
    BRIVANTA_TRY(const auto content, platform::sealed_clipboard_content(items));
    const auto answer = platform::send_peer_message(mailbox, clipboard_hand_over_packet(), kHandOverAnswerMs, content.get());
    // No resident behind the socket (one that crashed left it), or one that did not answer: the
    // background owner keeps the copy instead.
    return answer && *answer == platform::kPeerAccepted;
}

}  // namespace brivanta::clipboard
