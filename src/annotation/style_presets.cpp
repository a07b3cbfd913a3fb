#include "annotation/style_presets.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "annotation/style_names.hpp"
#include "annotation/text/format.hpp"
#include "core/json/tree_writer.hpp"

namespace brivanta::annotation {
namespace {

constexpr std::size_t kMaxFamilyBytes = 256;

bool ascii_iequals(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Uppercase "#RRGGBB", the form the colour picker shows.
std::string preset_color_text(std::uint32_t rgb) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4) text.push_back(kDigits[(rgb >> shift) & 0xF]);
    return text;
}

bool family_name_usable(std::string_view name) {
    return !name.empty() && name.size() <= kMaxFamilyBytes &&
           std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

template <class Value, class Stored, class Field>
void write_preset_value(const Value& value, Stored& stored, const Field& field) {
    if constexpr (std::is_same_v<Value, Stored>) {
        stored = value;
    } else if constexpr (std::is_same_v<Value, std::uint32_t>) {
        stored = preset_color_text(value);
    } else if constexpr (std::is_same_v<Value, FontFamily>) {
        stored = value.index == 0 ? std::string(kDefaultTextFont) : font_family_name_at(value.index);
    } else if constexpr (std::is_enum_v<Value>) {
        if (!field.preset_read_only) stored = stored_style_name(style_names_of(value), value);
    } else if constexpr (std::is_same_v<Value, std::optional<std::array<float, 4>>>) {
        if (value) stored = std::vector<float>(value->begin(), value->end());
    } else {
        stored = value;
    }
}

template <class Value, class Stored, class Field>
void read_preset_value(Value& value, const Stored& stored, const Field& field, Tool tool, const FontCatalogue& fonts) {
    if constexpr (std::is_same_v<Value, Stored>) {
        value = stored;
    } else if constexpr (std::is_same_v<Value, std::uint32_t>) {
        value = parse_preset_color(stored).value_or(value);
    } else if constexpr (std::is_same_v<Value, FontFamily>) {
        if (!family_name_usable(stored)) return;
        value.index = ascii_iequals(stored, kDefaultTextFont) || !fonts.find ? 0 : fonts.find(stored).value_or(0);
    } else if constexpr (std::is_enum_v<Value> && kIsOptional<Stored>) {
        // A stored look names the value it means; any other text reads as the first.
        if (stored && field.in_presets_of(tool))
            value = style_value_named<Value>(style_names_of(value), *stored).value_or(Value{});
    } else if constexpr (std::is_enum_v<Value>) {
        value = style_value_named<Value>(style_names_of(value), stored).value_or(value);
    } else if constexpr (std::is_same_v<Value, std::optional<std::array<float, 4>>>) {
        value.reset();
        const auto range = field.preset_range_for(tool);
        if (!field.in_presets_of(tool) || !stored || stored->size() != 4 ||
            !std::all_of(stored->begin(), stored->end(), [&](float r) { return range->holds(r); }))
            return;
        value = std::array{(*stored)[0], (*stored)[1], (*stored)[2], (*stored)[3]};
    } else {
        if (stored) value = *stored;
    }
}

template <class Value, class Field>
void sanitize_value(Value& value, const Value& fallback, const Field& field, Tool tool, std::uint64_t font_families) {
    if constexpr (std::is_same_v<Value, FontFamily>) {
        if (value.index != 0 && value.index >= font_families) value = fallback;
    } else if constexpr (kIsOptional<Value>) {
        const auto range = field.preset_range_for(tool);
        if (!field.in_presets_of(tool)) {
            value.reset();
        } else if (value && !std::all_of(value->begin(), value->end(), [&](float r) { return range->holds(r); })) {
            value = fallback;
        }
    } else if constexpr (std::is_arithmetic_v<Value>) {
        const auto range = field.preset_range_for(tool);
        if (!field.in_presets_of(tool) || (range && !range->holds(value))) value = fallback;
    }
}

}  // namespace

FontCatalogue system_font_catalogue() {
    return {[](std::string_view name) { return find_font_family_index(name); },
            static_cast<std::uint64_t>(font_families().size())};
}

std::optional<std::uint32_t> parse_preset_color(std::string_view text) {
    if (text.starts_with('#'))
        text.remove_prefix(1);
    else if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
        return std::nullopt;
    std::uint32_t rgb = 0;
    std::from_chars(text.data(), text.data() + text.size(), rgb, 16);
    return rgb;
}

PresetFields preset_fields_of(const AnnotationStyle& style) {
    PresetFields fields;
    std::apply([&](const auto&... key) { (write_preset_value(key.field.place.of(style), fields.*key.member, key.field), ...); },
               kPresetKeys);
    return fields;
}

core::json::Tree preset_tree_of(const AnnotationStyle& style) { return core::json::write_tree_value(preset_fields_of(style)); }

AnnotationStyle style_from_preset(Tool tool, const PresetFields& fields, const AnnotationStyle& base,
                                  const FontCatalogue& fonts) {
    AnnotationStyle style = base;
    std::apply(
        [&](const auto&... key) {
            (read_preset_value(key.field.place.of(style), fields.*key.member, key.field, tool, fonts), ...);
        },
        kPresetKeys);
    return sanitize_tool_preset(tool, style, base, fonts.count);
}

AnnotationStyle sanitize_tool_preset(Tool tool, const AnnotationStyle& style, const AnnotationStyle& fallback,
                                     std::uint64_t font_families) {
    AnnotationStyle s = style;
    for_each_style_field([&](const auto& field) {
        if (!field.preset_read_only)
            sanitize_value(field.place.of(s), field.place.of(fallback), field, tool, font_families);
    });
    return s;
}

}  // namespace brivanta::annotation
