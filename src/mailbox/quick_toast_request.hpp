#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/types.hpp"

// The quick toast request (`LMQT`, the design's WM_COPYDATA): a short completion notice another
// process asks the resident program to show, beside the screen it names.
namespace brivanta::mailbox {

inline constexpr std::uint32_t kQuickToastTag = 0x4C4D5154;  // "LMQT"

struct QuickToastRequest {
    std::string text;
    platform::PhysicalRect source;
    friend bool operator==(const QuickToastRequest&, const QuickToastRequest&) = default;
};

// The 26-byte header and the text; nullopt when the request breaks a rule (text of 1 to 256
// characters without NUL, sides 1 to 32,768, |x| and |y| at most 1,000,000, no overflow).
std::optional<std::vector<std::uint8_t>> encode_quick_toast_request(const QuickToastRequest& request);
std::optional<QuickToastRequest> parse_quick_toast_request(std::span<const std::uint8_t> bytes);

}  // namespace brivanta::mailbox
