#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "image/pixel_rect.hpp"

namespace brivanta::text {

// The line a styled run of text carries.
enum class SpanLine : std::uint8_t { none, underline, wave, strike };

// A style over the bytes [start, end) of a text, drawn with the text rather than in place of it:
// a background behind the run's line boxes and a line along it. The text's own colour and font
// stay those of the element it belongs to.
struct TextSpanStyle {
    std::size_t start = 0;
    std::size_t end = 0;
    std::optional<image::BgraColour> background;
    SpanLine line = SpanLine::none;
    image::BgraColour line_colour{0, 0, 0, 0xFF};
    float line_thickness = 1;
    friend bool operator==(const TextSpanStyle&, const TextSpanStyle&) = default;
};

} // namespace brivanta::text
