#include "resident/mailbox.hpp"

#include <algorithm>

#include "clipboard/resident_handover.hpp"
#include "core/little_endian.hpp"
#include "platform/peer_socket.hpp"

namespace brivanta::resident {

namespace {

constexpr std::size_t kPostedBytes = 24;
constexpr std::size_t kCopyHeaderBytes = 8;

}  // namespace

std::vector<std::uint8_t> encode_posted_message(const ResidentMessage& message) {
    std::vector<std::uint8_t> out(kPostedBytes);
    core::store_little_endian(out.data(), kPostedMessageMagic);
    core::store_little_endian(out.data() + 4, message.message);
    core::store_little_endian(out.data() + 8, message.wparam);
    core::store_little_endian(out.data() + 16, message.lparam);
    return out;
}

std::vector<std::uint8_t> encode_copy_data(std::uint32_t tag, std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out(kCopyHeaderBytes + bytes.size());
    core::store_little_endian(out.data(), kCopyDataMagic);
    core::store_little_endian(out.data() + 4, tag);
    std::ranges::copy(bytes, out.begin() + kCopyHeaderBytes);
    return out;
}

std::optional<MailboxPacket> decode_mailbox_packet(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kCopyHeaderBytes) return std::nullopt;
    const auto magic = core::load_little_endian<std::uint32_t>(bytes.data());
    if (magic == kPostedMessageMagic && bytes.size() == kPostedBytes) {
        return ResidentMessage{core::load_little_endian<std::uint32_t>(bytes.data() + 4),
                               core::load_little_endian<std::uint64_t>(bytes.data() + 8),
                               core::load_little_endian<std::uint64_t>(bytes.data() + 16)};
    }
    if (magic == kCopyDataMagic && bytes.size() - kCopyHeaderBytes <= kCopyDataLimit) {
        return CopyData{core::load_little_endian<std::uint32_t>(bytes.data() + 4),
                        {bytes.begin() + kCopyHeaderBytes, bytes.end()}};
    }
    return std::nullopt;
}

core::Result<bool> send_to_resident(const std::filesystem::path& runtime_dir, std::span<const std::uint8_t> packet,
                                    int timeout_ms) {
    BRIVANTA_TRY(const auto answer, platform::send_peer_message(clipboard::resident_mailbox_path(runtime_dir), packet, timeout_ms));
    return answer == platform::kPeerAccepted;
}

}  // namespace brivanta::resident
