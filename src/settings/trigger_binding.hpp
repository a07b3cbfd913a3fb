#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kestrelwire/core/bindings.hpp"
#include "core/error.hpp"
#include "settings/hotkey.hpp"

// Trigger combinations on the settings side: held keys or mouse buttons and one terminal key,
// button or wheel direction, stored as text such as "key:a2 + mouse:right + wheel:down".
namespace brivanta::settings {

using kestrelwire::TriggerButton;
using kestrelwire::TriggerInput;

struct TriggerCombination {
    std::vector<TriggerButton> held;  // sorted, no repeats, at most 8
    TriggerInput terminal;
    friend bool operator==(const TriggerCombination&, const TriggerCombination&) = default;
};

// What a command effectively fires on.
using InputBinding = std::variant<settings::Hotkey, TriggerCombination>;

// Sorts and deduplicates the held inputs and applies the application's rules and the library's.
core::Result<TriggerCombination> make_trigger_combination(
    std::vector<TriggerButton> held, const TriggerInput& terminal);

kestrelwire::TriggerBinding library_trigger_binding(const TriggerCombination& combination, std::uint64_t id);

std::optional<TriggerButton> parse_trigger_input(std::string_view text);
std::string trigger_input_stored_text(const TriggerButton& button);
std::string trigger_stored_text(const TriggerCombination& combination);
// A valid combination, or none for any text that does not read (the caller treats it as absent).
std::optional<TriggerCombination> parse_trigger_text(std::string_view text);

std::string format_trigger_input(const TriggerButton& button);
std::vector<std::string> trigger_text_parts(const InputBinding& binding);
std::string format_trigger_text(const InputBinding& binding);
std::string_view describe_trigger_error(settings::BindingError error);

// True when both bindings would fire on the same input.
bool bindings_conflict(const InputBinding& a, const InputBinding& b);

}  // namespace brivanta::settings
