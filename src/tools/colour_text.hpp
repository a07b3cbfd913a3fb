#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.hpp"

// Colours as the colour and measure tool writes and reads them: hexadecimal ("#4A90D9",
// "#4A90D980") and the functional forms rgb(a), hsl(a) and hsv(a).
namespace brivanta::tools {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Colour&, const Colour&) = default;
};

enum class ColorNotation : std::uint8_t { Hex = 0, Rgb = 1, Hsl = 2, Hsv = 3 };

core::Result<Colour> parse_color_text(std::string_view text);
std::string format_color_notation(const Colour& colour, ColorNotation notation);

// Three decimals with the trailing zeros and point removed (0.502, 1, 12.25).
std::string format_trimmed_number(double number);

}  // namespace brivanta::tools
