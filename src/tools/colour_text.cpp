/*
 * Turns colour text into four 8-bit channels and back. parse_color_text trims the text and sends
 * it to the hexadecimal or the functional parser by its first character; the small number parsers
 * return nullopt on bad input, which becomes one shared error. HSL and HSV share a single
 * conversion in each direction, with a flag choosing the formulas. Fractions become bytes through
 * unit_to_byte, so alpha and converted colours round alike.
 */
#include "tools/colour_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "core/ascii.hpp"

namespace brivanta::tools {

namespace {

core::Error invalid() {
    return core::Error::bad_input({"色值格式或数值范围无效", "Invalid color format or value range"});
}

// White space as Unicode counts it at the ends of a typed text: ASCII, no-break, ideographic.
constexpr std::array<std::string_view, 8> kBlanks{" ", "\t", "\n", "\r", "\v", "\f", "\xC2\xA0", "\xE3\x80\x80"};

// Passes repeat until neither end changes, since removing one blank can expose another that the
// pass has already tried. The result is a view into the caller's text, which must outlive it.
std::string_view trim(std::string_view text) {
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (const std::string_view blank : kBlanks) {
            if (text.starts_with(blank)) text.remove_prefix(blank.size()), trimmed = true;
            if (text.ends_with(blank)) text.remove_suffix(blank.size()), trimmed = true;
        }
    }
    return text;
}

// The copy gives strtod its terminating null. Requiring end to reach the end of the copy refuses
// trailing text such as "12px", and isfinite refuses "nan" and "inf". Both bounds are inclusive,
// and an exponent is accepted: "1e2" reads as 100.
std::optional<double> parse_bounded_number(std::string_view text, double maximum) {
    const std::string number(trim(text));
    if (number.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size() || !std::isfinite(value) || value < 0 || value > maximum) {
        return std::nullopt;
    }
    // strtod also reads hexadecimal numbers, which a colour never holds.
    if (number.find_first_of("xX") != std::string::npos) return std::nullopt;
    return value;
}

// The sign is required, so a bare "50" is refused while "50%" gives 0.5.
std::optional<double> parse_percent(std::string_view text) {
    if (!text.ends_with('%')) return std::nullopt;
    const auto value = parse_bounded_number(text.substr(0, text.size() - 1), 100);
    if (!value) return std::nullopt;
    return *value / 100;
}

// Whole numbers alone, with one optional plus sign. At most three digits are read, so value stays
// below 1000 and cannot overflow; "255" passes, "256" and "0255" do not.
std::optional<std::uint8_t> parse_channel(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// Halves round away from zero, so 0.5 becomes 127.5 and then 128; the clamp absorbs small
// floating-point excess before the cast.
std::uint8_t unit_to_byte(double unit) { return static_cast<std::uint8_t>(std::round(std::clamp(unit, 0.0, 1.0) * 255)); }

std::optional<int> hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

core::Result<Colour> parse_hex(std::string_view digits) {
    std::vector<int> values;
    for (const char c : digits) {
        const auto d = hex_digit(c);
        if (!d) return invalid();
        values.push_back(*d);
    }
    std::array<std::uint8_t, 4> channels{0, 0, 0, 255};
    if (values.size() == 3 || values.size() == 4) {
        // Short forms repeat each digit, which is a multiplication by 17: A is 10, and 170 is AA.
        // Without alpha digits the preset 255 stays.
        for (std::size_t i = 0; i < values.size(); ++i) channels[i] = static_cast<std::uint8_t>(values[i] * 17);
    } else if (values.size() == 6 || values.size() == 8) {
        for (std::size_t i = 0; i < values.size() / 2; ++i) {
            channels[i] = static_cast<std::uint8_t>(values[2 * i] * 16 + values[2 * i + 1]);
        }
    } else {
        return invalid();
    }
    return Colour{channels[0], channels[1], channels[2], channels[3]};
}

// c is the spread between the strongest and weakest channel, x the middle one and m the amount
// added to all three. HSL 210, 0.5, 0.6 gives h 3.5, c 0.4, x 0.2 and m 0.4; sector 3 then yields
// 0.4, 0.6, 0.8, or 102, 153, 204. Hue 360 wraps to 0.
Colour from_hue(double hue, double saturation, double level, bool hsl, std::uint8_t alpha) {
    double h = std::fmod(hue, 360.0);
    if (h < 0) h += 360;
    h /= 60;
    const double c = hsl ? saturation * (1 - std::fabs(2 * level - 1)) : saturation * level;
    const double m = hsl ? level - c / 2 : level - c;
    const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    const std::array<std::array<double, 3>, 6> sectors{{{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}}};
    const auto& rgb = sectors[std::min<std::size_t>(static_cast<std::size_t>(h), 5)];
    return {unit_to_byte(rgb[0] + m), unit_to_byte(rgb[1] + m), unit_to_byte(rgb[2] + m), alpha};
}

core::Result<Colour> parse_functional(std::string_view text) {
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos || !text.ends_with(')')) return invalid();
    const std::string name = core::ascii_lower(std::string(trim(text.substr(0, open))));
    // A trailing "a" in the name demands exactly four parts, and its absence exactly three, so
    // "rgb" with an alpha is refused.
    const bool with_alpha = name.ends_with('a');
    const std::string base = with_alpha ? name.substr(0, name.size() - 1) : name;
    if (base != "rgb" && base != "hsl" && base != "hsv") return invalid();
    std::vector<std::string_view> parts;
    std::string_view rest = text.substr(open + 1, text.size() - open - 2);
    for (;;) {
        const std::size_t comma = rest.find(',');
        parts.push_back(trim(rest.substr(0, comma)));
        // An empty part covers doubled and trailing commas as well as empty parentheses; the count
        // test ends the loop early on long lists.
        if (parts.back().empty() || parts.size() > 4) return invalid();
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (parts.size() != (with_alpha ? 4U : 3U)) return invalid();
    std::uint8_t alpha = 255;
    if (with_alpha) {
        const auto a = parse_bounded_number(parts[3], 1);
        if (!a) return invalid();
        alpha = unit_to_byte(*a);
    }
    if (base == "rgb") {
        const auto r = parse_channel(parts[0]), g = parse_channel(parts[1]), b = parse_channel(parts[2]);
        if (!r || !g || !b) return invalid();
        return Colour{*r, *g, *b, alpha};
    }
    const auto hue = parse_bounded_number(parts[0], 360);
    const auto saturation = parse_percent(parts[1]);
    const auto level = parse_percent(parts[2]);
    if (!hue || !saturation || !level) return invalid();
    return from_hue(*hue, *saturation, *level, base == "hsl", alpha);
}

}  // namespace

// Three fixed decimals guarantee a point, so zeros of the whole part survive: 100 goes from
// "100.000" through "100." to "100".
std::string format_trimmed_number(double number) {
    std::string text = fmt::format("{:.3f}", number);
    while (text.ends_with('0')) text.pop_back();
    if (text.ends_with('.')) text.pop_back();
    return text;
}

core::Result<Colour> parse_color_text(std::string_view text) {
    // The limit applies before trimming, so surrounding blanks count towards it.
    if (text.size() > 256) {
        return core::Error::bad_input({"色值文本不能超过 256 字节", "Color text cannot exceed 256 bytes"});
    }
    text = trim(text);
    if (text.starts_with('#')) return parse_hex(text.substr(1));
    return parse_functional(text);
}

std::string format_color_notation(const Colour& colour, ColorNotation notation) {
    const bool opaque = colour.a == 255;
    // Three decimals are enough to restore the byte: 128 is written as 0.502, and 0.502 × 255
    // rounds to 128 again.
    const std::string alpha = format_trimmed_number(colour.a / 255.0);
    switch (notation) {
    case ColorNotation::Hex:
        return opaque ? fmt::format("#{:02X}{:02X}{:02X}", colour.r, colour.g, colour.b)
                      : fmt::format("#{:02X}{:02X}{:02X}{:02X}", colour.r, colour.g, colour.b, colour.a);
    case ColorNotation::Rgb:
        return opaque ? fmt::format("rgb({}, {}, {})", colour.r, colour.g, colour.b)
                      : fmt::format("rgba({}, {}, {}, {})", colour.r, colour.g, colour.b, alpha);
    case ColorNotation::Hsl:
    case ColorNotation::Hsv:
        break;
    }
    const double r = colour.r / 255.0, g = colour.g / 255.0, b = colour.b / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b}), d = max - min;
    double hue = 0;
    // Greys have no spread and keep hue 0, which also avoids dividing by zero. Exact comparison
    // works because max is a copy of one channel. For 102, 153, 204 blue leads, so the hue is (0.4
    // - 0.6) / 0.4 + 4 = 3.5, or 210 degrees.
    if (d != 0) {
        if (max == r) {
            hue = std::fmod((g - b) / d, 6.0);
            if (hue < 0) hue += 6;
        } else if (max == g) {
            hue = (b - r) / d + 2;
        } else {
            hue = (r - g) / d + 4;
        }
        hue *= 60;
    }
    const bool hsl = notation == ColorNotation::Hsl;
    const double level = hsl ? (max + min) / 2 : max;
    double saturation = 0;
    if (hsl && d != 0) saturation = d / (1 - std::fabs(2 * level - 1));
    if (!hsl && max != 0) saturation = d / max;
    const std::string head = fmt::format("{}{}({}, {}%, {}%", hsl ? "hsl" : "hsv", opaque ? "" : "a",
                                         format_trimmed_number(hue), format_trimmed_number(saturation * 100),
                                         format_trimmed_number(level * 100));
    return opaque ? head + ")" : head + ", " + alpha + ")";
}

}  // namespace brivanta::tools
