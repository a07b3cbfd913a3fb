#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "annotation/style.hpp"
#include "annotation/style_fields.hpp"
#include "annotation/tool.hpp"
#include "core/json/tree.hpp"

// The tool presets' form of the style: one tool's record in tool-presets.json, how a style becomes
// that record and back, and the sanitising of a remembered style. Keys and ranges come from the
// style's table (annotation/style_fields); the record lists its keys in the stored order.
namespace brivanta::annotation {

// One tool's stored style. The record default is the Pen tool's built-in style. Name-valued keys
// and colours are kept as read; what they mean is decided when the record becomes a style.
struct PresetFields {
    std::string color = "ff4b5c";
    float width = 4;
    std::uint32_t block_size = 16;
    float opacity = 1;
    std::optional<std::string> highlighter_blend;
    std::optional<std::string> highlighter_shape;
    bool filled = false;
    float radius = 0;
    std::optional<std::vector<float>> rectangle_radii;  // exactly four when present
    std::optional<float> effect_radius;
    float font_size = 28;
    bool bold = false;
    std::string font_family = "Microsoft YaHei UI";
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::string text_alignment = "left";
    bool text_outline = false;
    std::string text_outline_color = "ffffff";
    float text_outline_width = 3;
    bool text_background = false;
    std::string text_background_color = "ffffff";
    float text_background_opacity = 0.85f;
    float text_background_radius = 4;
    std::string arrow_head = "open";
    bool arrow_start = false;
    bool arrow_end = true;
    bool dashed = false;
    bool pencil_smooth = true;
    bool polyline_smooth = false;
    friend bool operator==(const PresetFields&, const PresetFields&) = default;
};

// The record's keys in stored order.
inline constexpr auto kPresetKeys = std::tuple{
    style_key<&AnnotationStyle::color>(&PresetFields::color),
    style_key<&AnnotationStyle::width>(&PresetFields::width),
    style_key<&AnnotationStyle::block_size>(&PresetFields::block_size),
    style_key<&AnnotationStyle::opacity>(&PresetFields::opacity),
    style_key<&AnnotationStyle::highlighter_blend>(&PresetFields::highlighter_blend),
    style_key<&AnnotationStyle::highlighter_shape>(&PresetFields::highlighter_shape),
    style_key<&AnnotationStyle::filled>(&PresetFields::filled),
    style_key<&AnnotationStyle::radius>(&PresetFields::radius),
    style_key<&AnnotationStyle::rectangle_radii>(&PresetFields::rectangle_radii),
    style_key<&AnnotationStyle::effect_radius>(&PresetFields::effect_radius),
    style_key<&AnnotationStyle::font_size>(&PresetFields::font_size),
    style_key<&AnnotationStyle::bold>(&PresetFields::bold),
    style_key<&TextStyle::font>(&PresetFields::font_family),
    style_key<&TextStyle::italic>(&PresetFields::italic),
    style_key<&TextStyle::underline>(&PresetFields::underline),
    style_key<&TextStyle::strike>(&PresetFields::strike),
    style_key<&TextStyle::alignment>(&PresetFields::text_alignment),
    style_key<&TextStyle::outline>(&PresetFields::text_outline),
    style_key<&TextStyle::outline_color>(&PresetFields::text_outline_color),
    style_key<&TextStyle::outline_width>(&PresetFields::text_outline_width),
    style_key<&TextStyle::background>(&PresetFields::text_background),
    style_key<&TextStyle::background_color>(&PresetFields::text_background_color),
    style_key<&TextStyle::background_opacity>(&PresetFields::text_background_opacity),
    style_key<&TextStyle::background_radius>(&PresetFields::text_background_radius),
    style_key<&AnnotationStyle::arrow_head>(&PresetFields::arrow_head),
    style_key<&AnnotationStyle::arrow_start>(&PresetFields::arrow_start),
    style_key<&AnnotationStyle::arrow_end>(&PresetFields::arrow_end),
    style_key<&AnnotationStyle::dashed>(&PresetFields::dashed),
    style_key<&AnnotationStyle::pencil_smooth>(&PresetFields::pencil_smooth),
    style_key<&AnnotationStyle::polyline_smooth>(&PresetFields::polyline_smooth),
};
static_assert(keys_store_each_value_once(kPresetKeys));

// A key that may be absent keeps the record default and is always written; an optional one is
// left out while none, and stored corner radii are exactly four.
template <class Key>
constexpr auto preset_record_field(const Key& key) {
    using core::json::Presence;
    using core::json::Write;
    using Stored = typename Key::Stored;
    if constexpr (std::is_same_v<Stored, std::optional<std::vector<float>>>) {
        using Corners = core::json::OptionalOf<core::json::FixedListOf<core::json::Codec<float>, 4>>;
        return core::json::field<Corners>(key.field.preset, key.member, Presence::optional, Write::unless_empty);
    } else if constexpr (kIsOptional<Stored>) {
        return core::json::field(key.field.preset, key.member, Presence::optional, Write::unless_empty);
    } else {
        return core::json::field(key.field.preset, key.member, Presence::defaulted);
    }
}

constexpr auto describe(core::json::Type<PresetFields>) {
    return std::apply(
        [](const auto&... key) {
            return core::json::record("PresetFields", core::json::UnknownKeys::skip, preset_record_field(key)...);
        },
        kPresetKeys);
}

// The system's font families as a preset reads them: the index of a name, and how many there are.
struct FontCatalogue {
    std::function<std::optional<std::uint64_t>(std::string_view)> find;
    std::uint64_t count = 1;
};
// The process's font list (annotation/text/format).
FontCatalogue system_font_catalogue();

// An optional "#" or "0x" and exactly six hexadecimal digits.
std::optional<std::uint32_t> parse_preset_color(std::string_view text);

// The stored record of a style; the default family is named without asking the system for its
// font list.
PresetFields preset_fields_of(const AnnotationStyle& style);
// The same record as the tree a store merges.
core::json::Tree preset_tree_of(const AnnotationStyle& style);

// The style of a stored record read over `base`: a colour, name or family that does not parse
// keeps the base's, corner radii stay only on a Rectangle with four valid ones, and the result is
// sanitised against `base`.
AnnotationStyle style_from_preset(Tool tool, const PresetFields& fields, const AnnotationStyle& base,
                                  const FontCatalogue& fonts);

// A preset made safe: every value outside the range its tool's presets keep takes `fallback`'s;
// corner radii stay only on a Rectangle (all four, or the fallback's as a whole), the effect
// radius only on Mosaic and Blur. `font_families` is the size of the font family list, whose
// first family always counts.
AnnotationStyle sanitize_tool_preset(Tool tool, const AnnotationStyle& style, const AnnotationStyle& fallback,
                                     std::uint64_t font_families);

}  // namespace brivanta::annotation
