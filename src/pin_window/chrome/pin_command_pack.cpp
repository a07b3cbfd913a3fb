/*
 * Turns a chrome command into the pin's packed action, with the payload's type choosing the
 * packing.
 */
#include "pin_window/chrome/pin_command_pack.hpp"

#include <type_traits>
#include <variant>

namespace brivanta::pin_window {

PinAction pack_pin_command(const PinCommand& command) {
    // Relies on both enums giving a command the same number, so a new code has to be added to
    // both.
    const auto code = static_cast<PinCode>(command.code);
    return std::visit(
        [code](const auto& value) -> PinAction {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, float>) {
                return PinAction::with_zoom(code, value);
            } else if constexpr (std::is_same_v<T, std::int8_t> || std::is_same_v<T, std::uint8_t>) {
                // Signed and unsigned bytes share one form: a left turn of −1 is stored as 255.
                return PinAction::with_small(code, static_cast<std::uint8_t>(value));
            } else if constexpr (std::is_same_v<T, std::int16_t>) {
                return PinAction::with_delta(code, value);
            } else if constexpr (std::is_same_v<T, std::uint32_t>) {
                return PinAction::with_colour(code, value);
            } else {
                return PinAction::of(code);
            }
        },
        command.payload);
}

}  // namespace brivanta::pin_window
