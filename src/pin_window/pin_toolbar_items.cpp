/*
 * Decides which items of a pin toolbar are shown, from each item's kind and, for command buttons,
 * from the configured switches.
 */
#include "pin_window/pin_toolbar_items.hpp"

#include <algorithm>

namespace brivanta::pin_window {

namespace {

bool command_button_shown(std::uint8_t number, const std::array<bool, 4>& switches) {
    const auto command = kPinCodeNumbers.value(number);
    // A number that names no command has no switch, so its button stays shown.
    if (!command) return true;
    const auto switched = std::ranges::find(kSwitchedPinCommands, *command);
    if (switched == kSwitchedPinCommands.end()) return true;
    // The command's place in kSwitchedPinCommands is the index of its switch: CopyTable is second
    // and takes switches[1].
    return switches[static_cast<std::size_t>(switched - kSwitchedPinCommands.begin())];
}

} // namespace

std::vector<bool> pin_toolbar_item_flags(std::span<const PinToolbarItem> items,
                                         const std::array<bool, 4>& switches) {
    std::vector<bool> flags;
    flags.reserve(items.size());
    for (const PinToolbarItem& item : items) {
        switch (item.kind) {
        case 0:
        case 1:
            flags.push_back(command_button_shown(item.command, switches));
            break;
        case 2:
            flags.push_back(true);
            break;
        default:
            // Other kinds still get a flag, which keeps each flag at the index of its item.
            flags.push_back(false);
            break;
        }
    }
    return flags;
}

} // namespace brivanta::pin_window
