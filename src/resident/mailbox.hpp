#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "core/error.hpp"
#include "resident/resident_messages.hpp"

// The resident's checked mailbox: a socket in the runtime folder (`clipboard::resident_mailbox_path`)
// that takes packets only from processes of this user (`platform::PeerListener`). Requests that
// carry work or paths (a second start's action, pin launches, the design's WM_COPYDATA requests,
// clipboard hand-overs) arrive here; X ClientMessages
// to the resident window, which any client of the display can send, are taken only for notices
// that the resident checks against what it knows (a watched pid, a standby's tokens) and for the
// close request.
namespace brivanta::resident {

inline constexpr std::uint32_t kPostedMessageMagic = 0x4C4D574D;  // "LMWM"
inline constexpr std::uint32_t kCopyDataMagic = 0x4C4D4344;       // "LMCD"
// The checked socket carries packets of at most 4096 bytes, so copy data is limited to the rest
// after the 8-byte header (the design allows 64 KiB; a Linux path is at most 4096 bytes anyway).
inline constexpr std::size_t kCopyDataLimit = 4096 - 8;

// The design's WM_COPYDATA: a tag (dwData) and its bytes.
struct CopyData {
    std::uint32_t tag = 0;
    std::vector<std::uint8_t> bytes;
};

using MailboxPacket = std::variant<ResidentMessage, CopyData>;

std::vector<std::uint8_t> encode_posted_message(const ResidentMessage& message);
std::vector<std::uint8_t> encode_copy_data(std::uint32_t tag, std::span<const std::uint8_t> bytes);
// Nullopt for anything malformed: a wrong magic or length, copy data above `kCopyDataLimit`.
std::optional<MailboxPacket> decode_mailbox_packet(std::span<const std::uint8_t> bytes);

// Sends one packet and waits up to `timeout_ms` for the answer: true accepted, false refused.
core::Result<bool> send_to_resident(const std::filesystem::path& runtime_dir, std::span<const std::uint8_t> packet,
                                    int timeout_ms);

}  // namespace brivanta::resident
