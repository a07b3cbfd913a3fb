#include "resident/mailbox.hpp"

#include "core/little_endian.hpp"

namespace brivanta::resident {

namespace {

constexpr std::size_t kPostedBytes = 24;

}  // namespace

std::vector<std::uint8_t> encode_posted_message(const ResidentMessage& message) {
    std::vector<std::uint8_t> out(kPostedBytes);
    core::store_little_endian(out.data(), mailbox::kPostedMessageMagic);
    core::store_little_endian(out.data() + 4, message.message);
    core::store_little_endian(out.data() + 8, message.wparam);
    core::store_little_endian(out.data() + 16, message.lparam);
    return out;
}

std::optional<MailboxPacket> decode_mailbox_packet(std::span<const std::uint8_t> bytes) {
    if (bytes.size() == kPostedBytes && core::load_little_endian<std::uint32_t>(bytes.data()) == mailbox::kPostedMessageMagic) {
        return ResidentMessage{core::load_little_endian<std::uint32_t>(bytes.data() + 4),
                               core::load_little_endian<std::uint64_t>(bytes.data() + 8),
                               core::load_little_endian<std::uint64_t>(bytes.data() + 16)};
    }
    if (auto data = mailbox::decode_copy_data(bytes)) return std::move(*data);
    return std::nullopt;
}

}  // namespace brivanta::resident
