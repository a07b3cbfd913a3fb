#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "settings/app_command.hpp"

// A plain global hotkey: modifier bits and one Windows virtual-key code, the stored vocabulary of
// every shortcut. The bit order is our own (Ctrl 1, Alt 2, Shift 4, Win 8); whoever registers a
// hotkey with the system maps the bits.
namespace brivanta::settings {

struct Hotkey {
    std::uint32_t modifiers = 0;
    std::uint32_t key = 0;
    friend bool operator==(const Hotkey&, const Hotkey&) = default;
};

inline constexpr std::uint32_t kCtrl = 1;
inline constexpr std::uint32_t kAlt = 2;
inline constexpr std::uint32_t kShift = 4;
inline constexpr std::uint32_t kWin = 8;

// Refusals of a recorded hotkey or trigger combination. Codes 0-3 are hotkey faults, 4-8 trigger
// faults; the numbers are shared with the settings window, so they never change.
enum class BindingError : std::uint8_t {
    unsupported_modifier = 0,
    main_key_missing = 1,
    unsupported_key = 2,
    modifier_required = 3,
    click_alone = 4,
    left_button_held = 5,
    wheel_alone = 6,
    too_many_held = 7,
    unsupported_combination = 8,
};

// The message of an error code: both languages, and picked by the interface language.
const core::BilingualText& hotkey_error_pair(BindingError error);
// The refusal for `reason`, with its message.
core::Error binding_error(BindingError reason);
std::string_view describe_hotkey_error(BindingError error);

// Ctrl+1 for "capture.region", Ctrl+2 for "pin.clipboard"; the other commands are unbound.
std::optional<Hotkey> default_command_hotkey(settings::AppCommand command);
// Replaces an invalid or missing stored hotkey: Ctrl+1.
inline constexpr Hotkey fallback_hotkey() { return {kCtrl, 49}; }

std::optional<BindingError> validate_hotkey(const Hotkey& hotkey);

// The key name a key-down event reports, with the modifier bits held with it, as a hotkey.
core::Result<Hotkey> parse_hotkey_key(std::string_view name, std::uint32_t modifiers);

std::vector<std::string> hotkey_text_parts(const Hotkey& hotkey);
std::string format_hotkey_text(const Hotkey& hotkey);
std::string key_display_name(std::uint32_t virtual_key);

}  // namespace brivanta::settings
