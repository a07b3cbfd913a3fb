#pragma once

#include <cstdint>
#include <span>

namespace brivanta::grab {

// Turns an opaque, drawn BGRA surface into a premultiplied rounded card with a border band of
// `border_colour` (0x00RRGGBB) along its outline; outside the outline becomes transparent.
// Native layered label windows are drawn this way.
void mask_rounded_card(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, float scale,
                       double radius, std::uint32_t border_colour);

}  // namespace brivanta::grab
