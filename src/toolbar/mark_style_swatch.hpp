#pragma once

#include <cstdint>

#include "ui/element.hpp"

namespace brivanta::toolbar {

// The sample shown beside a text-mark choice: one or three characters drawn with the mark itself
// (kind 0 highlight, 1 underline, 2 wavy underline, anything else strike) in `colour` (0xRRGGBB).
// Colour, font and size of the letters come from the element it is put in.
ui::Element mark_style_swatch(std::uint8_t kind, std::uint32_t colour);

} // namespace brivanta::toolbar
