/*
 * Turns attribute text into plain numbers: colours into three channels from 0 to 1, lengths into
 * user units. Both parsers are stateless, trim the text first and return an empty optional for
 * what they cannot read, so the choice of a fallback stays with the caller. Hex and named colours
 * meet in one packed integer that from_rgb unpacks, while the rgb() form computes its channels
 * directly.
 */
#include "image/svg/paint.hpp"

#include <array>
#include <charconv>
#include <cstdlib>
#include <string>
#include <utility>

#include "image/svg/document.hpp"

namespace brivanta::image {
namespace {

struct NamedColor {
    std::string_view name;
    // Packed as 0xRRGGBB, the layout from_rgb takes apart.
    std::uint32_t rgb;
};

// The common colour keywords; the drawing falls back to black for names it does not know.
constexpr std::array<NamedColor, 30> kNamed = {{
    {"black", 0x000000},  {"white", 0xFFFFFF},   {"red", 0xFF0000},     {"green", 0x008000},
    {"blue", 0x0000FF},   {"yellow", 0xFFFF00},  {"cyan", 0x00FFFF},    {"aqua", 0x00FFFF},
    {"magenta", 0xFF00FF}, {"fuchsia", 0xFF00FF}, {"gray", 0x808080},   {"grey", 0x808080},
    {"silver", 0xC0C0C0}, {"maroon", 0x800000},  {"olive", 0x808000},   {"lime", 0x00FF00},
    {"navy", 0x000080},   {"purple", 0x800080},  {"teal", 0x008080},    {"orange", 0xFFA500},
    {"pink", 0xFFC0CB},   {"brown", 0xA52A2A},   {"gold", 0xFFD700},    {"indigo", 0x4B0082},
    {"violet", 0xEE82EE}, {"lightgray", 0xD3D3D3}, {"darkgray", 0xA9A9A9}, {"lightblue", 0xADD8E6},
    {"darkgreen", 0x006400}, {"darkblue", 0x00008B},
}};

// Each byte is divided by 255, so 0xFFA500 becomes 1.0, about 0.647 and 0.
SvgColor from_rgb(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<SvgColor> parse_svg_color(std::string_view text) {
    text = trim_svg_space(text);
    if (text.starts_with('#')) {
        const std::string_view digits = text.substr(1);
        std::uint32_t value = 0;
        // The loop checks digits only, of either case; a count other than 3 or 6 is refused after
        // it, so bits shifted out by a long string never reach a colour.
        for (const char c : digits) {
            if (hex_digit(c) < 0) return std::nullopt;
            value = (value << 4) | static_cast<std::uint32_t>(hex_digit(c));
        }
        if (digits.size() == 6) return from_rgb(value);
        // Each short digit is doubled: "#f80" gives 0xF80, which expands to 0xFF8800.
        if (digits.size() == 3)
            return from_rgb(((value >> 8) & 0xF) * 0x110000 + ((value >> 4) & 0xF) * 0x1100 + (value & 0xF) * 0x11);
        return std::nullopt;
    }
    if (text.starts_with("rgb(") && text.ends_with(')')) {
        // The 5 characters dropped are "rgb(" and ")". The copy gives strtod the terminating null
        // that a string_view lacks.
        std::string inner(text.substr(4, text.size() - 5));
        std::array<double, 3> channel{};
        const char* cursor = inner.c_str();
        for (double& value : channel) {
            while (*cursor == ' ' || *cursor == ',') ++cursor;
            char* end = nullptr;
            value = std::strtod(cursor, &end);
            if (end == cursor) return std::nullopt;
            // Each channel picks its own scale, so "rgb(50%, 0, 300)" yields 0.5, 0 and 1.18, the
            // last then clamped to 1.
            value = (*end == '%') ? value / 100.0 : value / 255.0;
            cursor = *end == '%' ? end + 1 : end;
        }
        const auto clamp = [](double v) { return v < 0 ? 0.0 : v > 1 ? 1.0 : v; };
        return SvgColor{clamp(channel[0]), clamp(channel[1]), clamp(channel[2])};
    }
    // Names match exactly, in lower case.
    for (const NamedColor& named : kNamed)
        if (named.name == text) return from_rgb(named.rgb);
    return std::nullopt;
}

std::optional<double> parse_svg_length(std::string_view text, double reference) {
    text = trim_svg_space(text);
    if (text.empty()) return std::nullopt;
    const std::string owned(text);
    char* end = nullptr;
    const double value = std::strtod(owned.c_str(), &end);
    if (end == owned.c_str()) return std::nullopt;
    // Views the rest of `owned`, which must therefore outlive it. The whole remainder has to equal
    // a unit.
    const std::string_view unit(end);
    // Factors assume 96 units to the inch, so "12pt" is 16 and "2.54cm" is 96; an em is a fixed
    // 16, whatever the font size.
    static constexpr std::array<std::pair<std::string_view, double>, 8> kUnits = {{
        {"", 1}, {"px", 1}, {"pt", 4.0 / 3.0}, {"pc", 16}, {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96}, {"em", 16},
    }};
    // With a reference of 200, "50%" is 100; with the default reference of 0 a percentage comes
    // out as 0.
    if (unit == "%") return value * reference / 100.0;
    for (const auto& [name, factor] : kUnits)
        if (unit == name) return value * factor;
    return std::nullopt;
}

} // namespace brivanta::image
