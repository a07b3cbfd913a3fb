#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The WM_APP+3 word (`ResidentAction`): an action kind in bits 0-3 and a quick-action code in bits
// 32-63, and what the GUI program is asked to do for it.
namespace brivanta::resident {

inline constexpr std::uint32_t kKindRegion = 0;
inline constexpr std::uint32_t kKindCurrentScreen = 1;
inline constexpr std::uint32_t kKindAllScreens = 2;
inline constexpr std::uint32_t kKindGallery = 4;
inline constexpr std::uint32_t kKindSettings = 8;

inline std::uint64_t make_action_word(std::uint32_t kind, std::uint32_t quick_code) {
    return (static_cast<std::uint64_t>(quick_code) << 32) | (kind & 0xF);
}
inline std::uint32_t action_kind(std::uint64_t word) { return static_cast<std::uint32_t>(word & 0xF); }
inline std::uint32_t action_quick_code(std::uint64_t word) { return static_cast<std::uint32_t>(word >> 32); }

// The kind a quick-action code asks for: 1 for a recipe that captures the current screen, 2 for
// all screens, 0 otherwise (no code, an invalid one, any other source).
std::uint32_t kind_of_quick_code(std::uint32_t code);

// The `lumetra-studio` option for an action kind; every smoke request is `--smoke` (gallery
// excepted).
std::string_view action_option(std::uint32_t kind, bool smoke);
bool is_capture_option(std::string_view option);
// The standby request kind of a capture option: 1 `--fullscreen`, 2 `--all-screens`, 0 otherwise.
std::uint32_t standby_request_kind(std::string_view option);
// "0x" and 8 upper-case hexadecimal digits: 42 is "0x0000002A".
std::string quick_code_argument(std::uint32_t code);

}  // namespace brivanta::resident
