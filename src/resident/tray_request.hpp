#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "mailbox/tray_request.hpp"

// The resident's side of the pin request (the design's WM_COPYDATA, `LMPQ`) and how many requests
// of each kind it queues (the quick toast's wire is `mailbox::QuickToastRequest`).
namespace brivanta::resident {

using mailbox::encode_tray_request;
using mailbox::kPinRequestTag;
using mailbox::tray_request_arguments;
using mailbox::TrayRequest;

inline constexpr std::size_t kPinRequestQueueLimit = 16;
inline constexpr std::size_t kToastQueueLimit = 32;

// Nullopt for anything refused (not UTF-8, no line feed, an empty argument or one with NUL or
// another line feed, a relative path, an invalid record id, an unknown kind).
std::optional<TrayRequest> parse_tray_request(std::span<const std::uint8_t> bytes);

}  // namespace brivanta::resident
