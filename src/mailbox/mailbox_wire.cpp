/*
 * Builds and checks copy-data packets and sends packets to the resident's socket. Encoding and
 * decoding share one layout: magic at byte 0, tag at byte 4, both little-endian, then the payload.
 */
#include "mailbox/mailbox_wire.hpp"

#include <algorithm>

#include "core/little_endian.hpp"
#include "platform/peer_socket.hpp"

namespace brivanta::mailbox {

namespace {

constexpr std::size_t kCopyHeaderBytes = 8;

}  // namespace

std::filesystem::path resident_mailbox_path(const std::filesystem::path& runtime_dir) { return runtime_dir / "resident.sock"; }

// Does not enforce kCopyDataLimit, so callers must keep the payload within it for decode_copy_data
// to accept the packet.
std::vector<std::uint8_t> encode_copy_data(std::uint32_t tag, std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out(kCopyHeaderBytes + bytes.size());
    core::store_little_endian(out.data(), kCopyDataMagic);
    core::store_little_endian(out.data() + 4, tag);
    std::ranges::copy(bytes, out.begin() + kCopyHeaderBytes);
    return out;
}

std::optional<CopyData> decode_copy_data(std::span<const std::uint8_t> bytes) {
    // The header check comes first, because the subtraction would wrap on a shorter packet.
    if (bytes.size() < kCopyHeaderBytes || bytes.size() - kCopyHeaderBytes > kCopyDataLimit) return std::nullopt;
    if (core::load_little_endian<std::uint32_t>(bytes.data()) != kCopyDataMagic) return std::nullopt;
    return CopyData{core::load_little_endian<std::uint32_t>(bytes.data() + 4), {bytes.begin() + kCopyHeaderBytes, bytes.end()}};
}

core::Result<bool> send_to_resident(const std::filesystem::path& runtime_dir, std::span<const std::uint8_t> packet,
                                    int timeout_ms) {
    BRIVANTA_TRY(const auto answer, platform::send_peer_message(resident_mailbox_path(runtime_dir), packet, timeout_ms));
    // An answer other than kPeerAccepted counts as a refusal.
    return answer == platform::kPeerAccepted;
}

}  // namespace brivanta::mailbox
