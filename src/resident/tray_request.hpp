#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The pin request other processes hand the resident (the design's WM_COPYDATA, `LMPQ`): pin a
// file, reopen a stored pin record, edit a file as a pin; and how many requests of each kind the
// resident queues (the quick toast's wire is `mailbox::QuickToastRequest`).
namespace brivanta::resident {

inline constexpr std::uint32_t kPinRequestTag = 0x4C4D5051;  // "LMPQ"
inline constexpr std::size_t kPinRequestQueueLimit = 16;
inline constexpr std::size_t kToastQueueLimit = 32;

struct TrayRequest {
    enum class Kind : std::uint8_t { pin_file, pin_record, pin_edit_file };
    Kind kind = Kind::pin_file;
    std::string argument;  // an absolute path, or a record id
    friend bool operator==(const TrayRequest&, const TrayRequest&) = default;
};

// "kind\nargument" in UTF-8; nullopt for anything refused (not UTF-8, no line feed, an empty
// argument or one with NUL or another line feed, a relative path, an invalid record id, an
// unknown kind).
std::optional<TrayRequest> parse_tray_request(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> encode_tray_request(const TrayRequest& request);
// The `lumetra-studio` arguments: `--pin-file`, `--pin-record` or `--pin-edit-file` and the argument.
std::vector<std::string> tray_request_arguments(const TrayRequest& request);

}  // namespace brivanta::resident
