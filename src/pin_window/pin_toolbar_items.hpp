#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pin_window/pin_action.hpp"

// Which items of a pin toolbar are shown.
namespace brivanta::pin_window {

// One toolbar item as the stored pin toolbar lists it: its command's number and its kind (0 and 1
// are command buttons, 2 an item that is always shown, anything else is never shown).
struct PinToolbarItem {
    std::uint8_t command = 0;
    std::uint8_t kind = 0;
};

// The commands the toolbar configuration can hide, in the order of its switches.
inline constexpr std::array<PinCode, 4> kSwitchedPinCommands{PinCode::CopyParagraphText, PinCode::CopyTable,
                                                             PinCode::ApplyMark, PinCode::ClearTextSelection};

// One flag per item, in item order: whether it is shown. A switched command takes its switch
// (`switches[k]` for `kSwitchedPinCommands[k]`), every other command button is shown.
std::vector<bool> pin_toolbar_item_flags(std::span<const PinToolbarItem> items,
                                         const std::array<bool, 4>& switches);

} // namespace brivanta::pin_window
