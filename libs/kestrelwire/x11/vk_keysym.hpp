#pragma once

#include <cstdint>
#include <optional>

// Stored keys are Windows virtual-key codes on every platform; X11 speaks keysyms. One table maps
// between them (left and right modifiers stay distinct).
namespace kestrelwire::x11 {

std::optional<std::uint16_t> virtual_key_from_keysym(std::uint32_t keysym);
std::optional<std::uint32_t> keysym_from_virtual_key(std::uint16_t virtual_key);

}  // namespace kestrelwire::x11
