#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brivanta::image {

struct SvgColor {
    double r = 0, g = 0, b = 0; // 0 to 1
};

// A colour value: "#rgb", "#rrggbb", "rgb(r, g, b)" (numbers or percentages) or a colour name.
std::optional<SvgColor> parse_svg_color(std::string_view text);

// A length in user units: a number with an optional unit (px, pt, pc, mm, cm, in, em); percentages
// are taken of `reference`.
std::optional<double> parse_svg_length(std::string_view text, double reference = 0);

} // namespace brivanta::image
