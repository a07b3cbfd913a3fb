#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "mailbox/mailbox_wire.hpp"
#include "resident/resident_messages.hpp"

// The resident's side of its checked mailbox (`mailbox::resident_mailbox_path`): requests that
// carry work or paths (a second start's action, pin launches, the design's WM_COPYDATA requests,
// clipboard hand-overs) arrive here; X ClientMessages to the resident window, which any client of
// the display can send, are taken only for notices that the resident checks against what it knows
// (a watched pid, a standby's tokens) and for the close request.
namespace brivanta::resident {

using MailboxPacket = std::variant<ResidentMessage, mailbox::CopyData>;

std::vector<std::uint8_t> encode_posted_message(const ResidentMessage& message);
// Nullopt for anything malformed: a wrong magic or length, copy data above `mailbox::kCopyDataLimit`.
std::optional<MailboxPacket> decode_mailbox_packet(std::span<const std::uint8_t> bytes);

}  // namespace brivanta::resident
