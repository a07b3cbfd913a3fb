#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.hpp"

// The two requests other processes hand the resident (the design's WM_COPYDATA): a pin request
// (`LMPQ`: pin a file, reopen a stored pin record, edit a file as a pin) and a quick toast
// (`LMQT`: a short completion notice).
namespace brivanta::resident {

inline constexpr std::uint32_t kPinRequestTag = 0x4C4D5051;   // "LMPQ"
inline constexpr std::uint32_t kQuickToastTag = 0x4C4D5154;   // "LMQT"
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

struct QuickToastRequest {
    std::string text;
    platform::PhysicalRect source;
    friend bool operator==(const QuickToastRequest&, const QuickToastRequest&) = default;
};

// The 26-byte header and the text; nullopt when the request breaks a rule (text of 1 to 256
// characters without NUL, sides 1 to 32,768, |x| and |y| at most 1,000,000, no overflow).
std::optional<std::vector<std::uint8_t>> encode_quick_toast_request(const QuickToastRequest& request);
std::optional<QuickToastRequest> parse_quick_toast_request(std::span<const std::uint8_t> bytes);

// The toast's rectangle on a work area at a DPI (96 … 384): 20 px margins at 96 DPI, at most
// 400 × 76, in the work area's bottom-right corner.
platform::PhysicalRect quick_toast_rect(const platform::PhysicalRect& work_area, int dpi);

}  // namespace brivanta::resident
