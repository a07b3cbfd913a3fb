#pragma once

#include <compare>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

// The binding model of the input-trigger library: a chord of zero to eight held inputs and one
// terminal input (a key, a mouse button or a wheel notch). Keys are Windows virtual-key codes on
// every platform; the left and right modifier keys are distinct codes (0xA0-0xA5).
namespace kestrelwire {

enum class MouseButton : std::uint8_t { left, right, middle, x1, x2 };
enum class WheelDirection : std::uint8_t { up, down, left, right };

struct Key {
    std::uint16_t code = 0;
    friend auto operator<=>(const Key&, const Key&) = default;
};

// An input that can be held down. Order: every key before every mouse button, keys by code,
// buttons in declaration order (what std::variant's ordering gives).
using TriggerButton = std::variant<Key, MouseButton>;

// The terminal of a binding: a button, or a wheel direction.
using TriggerInput = std::variant<TriggerButton, WheelDirection>;

struct TriggerBinding {
    std::vector<TriggerButton> held;
    std::uint64_t id = 0;
    TriggerInput terminal;
    friend bool operator==(const TriggerBinding&, const TriggerBinding&) = default;
};

struct TriggerBindingError {
    enum class Kind : std::uint8_t {
        too_many_bindings,
        too_many_held,
        invalid_button,
        duplicate_id,
        duplicate_held,
        terminal_in_held,
        duplicate_trigger,
        terminal_is_prefix,
    };
    Kind kind;
    std::uint64_t id = 0;      // the binding at fault (`first` or `terminal_binding` for pairs)
    std::uint64_t other = 0;   // `second` or `prefix_binding` for pairs
    TriggerButton button{};    // the refused input of `invalid_button`

    // The library's own texts exist in Chinese only; applications map the kind to their texts.
    std::string_view display_text() const;
};

// Checks a list in the documented order and returns it with every held list sorted, or the first
// fault. At most 64 bindings of at most 8 held inputs; key codes 1-254.
std::variant<std::vector<TriggerBinding>, TriggerBindingError> validate_trigger_bindings(
    std::vector<TriggerBinding> bindings);

inline constexpr std::size_t kMaxBindings = 64;
inline constexpr std::size_t kMaxHeld = 8;

}  // namespace kestrelwire
