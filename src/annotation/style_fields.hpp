#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "annotation/style.hpp"
#include "annotation/tool.hpp"
#include "core/json/description.hpp"

// The annotation style described once: one row per value of `AnnotationStyle`, with the value's
// key in each stored form and the range each form keeps it in. What stores, checks, sanitises,
// compares or edits a style is derived from these rows: the pin forms (pin/style_wire), the tool
// presets (annotation/style_presets), the equality (annotation/style), and the ranges of the
// editor's steps (annotation/editor/style_step) and the property bar's parameter controls. The defaults are the member
// initialisers of `AnnotationStyle`.
//
// The forms keep different ranges on purpose, and old files rely on each: a resized object may
// carry any finite length in a raster pin, text pins were always checked against their own wider
// bounds, and a tool preset keeps the narrow range of the values a tool may start with.
namespace brivanta::annotation {

// An inclusive range of a stored number; NaN and the infinities lie outside every range.
struct ValueRange {
    double low = 0.0;
    double high = 0.0;
    template <class T>
    constexpr bool holds(T value) const {
        return static_cast<double>(value) >= low && static_cast<double>(value) <= high;
    }
};

// Any finite length that is not negative.
inline constexpr ValueRange kAnyLength{0.0, std::numeric_limits<float>::max()};
// Any finite length above zero.
inline constexpr ValueRange kPositiveLength{std::numeric_limits<float>::denorm_min(),
                                            std::numeric_limits<float>::max()};
inline constexpr ValueRange kFraction{0.0, 1.0};
inline constexpr ValueRange kRgb{0.0, 0xFFFFFF};

// The stroke width of a tool's presets: Spotlight 0-512, LocalFill 1-50, others 0.25-512.
constexpr ValueRange preset_width_range(Tool tool) {
    if (tool == Tool::Spotlight) return {0.0, 512.0};
    if (tool == Tool::LocalFill) return {1.0, 50.0};
    return {0.25, 512.0};
}

// The stroke width the property controls and the wheel step within, per tool.
constexpr ValueRange edit_width_range(Tool tool) {
    switch (tool) {
    case Tool::Highlighter: return {4.0, 48.0};
    case Tool::MosaicBrush:
    case Tool::BlurBrush: return {4.0, 200.0};
    case Tool::Spotlight: return {0.0, 20.0};
    case Tool::Eraser: return {12.0, 200.0};
    case Tool::PixelEraser: return {4.0, 80.0};
    default: return {1.0, 50.0};
    }
}
inline constexpr ValueRange kEditRadius{0.0, 50.0};

constexpr bool carries_corner_radii(Tool tool) { return tool == Tool::Rectangle; }
constexpr bool carries_effect_radius(Tool tool) { return tool == Tool::Mosaic || tool == Tool::Blur; }
constexpr bool carries_highlighter_blend(Tool tool) {
    return tool == Tool::Highlighter || tool == Tool::HighlighterRect;
}
constexpr bool carries_highlighter_shape(Tool tool) { return tool == Tool::Highlighter; }

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

// Where a value lives: a member of the style, or of its text style.
template <class Value>
struct StylePlace {
    using Type = Value;
    Value AnnotationStyle::*style_member = nullptr;
    Value TextStyle::*text_member = nullptr;

    template <class Style>
    constexpr auto& of(Style& style) const {
        return style_member != nullptr ? style.*style_member : style.text.*text_member;
    }
    friend constexpr bool operator==(const StylePlace&, const StylePlace&) = default;
};

template <class Value>
constexpr StylePlace<Value> style_place(Value AnnotationStyle::*member) { return {member, nullptr}; }
template <class Value>
constexpr StylePlace<Value> style_place(Value TextStyle::*member) { return {nullptr, member}; }

// One value of the style: its key in the pins (raster objects and text pins alike) and in the tool
// presets, and the rule of each form. A range of a list value holds for each of its elements.
template <class Value>
struct StyleField {
    using Type = Value;
    StylePlace<Value> place;
    std::string_view pin;
    std::string_view preset;
    // Raster pins: an object whose value lies outside is refused when restored.
    std::optional<ValueRange> pin_range;
    core::json::Presence pin_presence = core::json::Presence::required;
    core::json::Write pin_write = core::json::Write::always;
    // Text pins: a document whose value lies outside is refused.
    std::optional<ValueRange> text_pin_range;
    // Tool presets: a value outside takes the fallback's; the width's range depends on the tool.
    std::optional<ValueRange> preset_range;
    ValueRange (*preset_range_of)(Tool) = nullptr;
    // The tools whose presets carry the value (none: every tool). Another tool's preset holds
    // none of an optional value and the fallback's of any other.
    bool (*preset_tools)(Tool) = nullptr;
    // Read from a stored preset, for its tools, but never written or sanitised.
    bool preset_read_only = false;
    // The range the property controls offer and the wheel steps within (a value already outside
    // widens it); the width's depends on the tool. Opacities are shown as percentages of it.
    std::optional<ValueRange> edit_range;
    ValueRange (*edit_range_of)(Tool) = nullptr;

    // The row with one member set: the steps of the builders below.
    template <class Member, class Given>
    constexpr StyleField with(Member StyleField::*member, Given value) const {
        StyleField f = *this;
        f.*member = value;
        return f;
    }
    constexpr StyleField pins(ValueRange range, core::json::Presence presence = core::json::Presence::required,
                              core::json::Write write = core::json::Write::always) const {
        return with(&StyleField::pin_range, std::optional(range))
            .with(&StyleField::pin_presence, presence)
            .with(&StyleField::pin_write, write);
    }
    constexpr StyleField text_pins(ValueRange range) const { return with(&StyleField::text_pin_range, std::optional(range)); }
    constexpr StyleField presets(ValueRange range, bool (*tools)(Tool) = nullptr) const {
        return with(&StyleField::preset_range, std::optional(range)).with(&StyleField::preset_tools, tools);
    }
    constexpr StyleField presets(ValueRange (*range_of)(Tool)) const { return with(&StyleField::preset_range_of, range_of); }
    constexpr StyleField read_from_presets_of(bool (*tools)(Tool)) const {
        return with(&StyleField::preset_tools, tools).with(&StyleField::preset_read_only, true);
    }
    constexpr StyleField edits(ValueRange range) const { return with(&StyleField::edit_range, std::optional(range)); }
    constexpr StyleField edits(ValueRange (*range_of)(Tool)) const { return with(&StyleField::edit_range_of, range_of); }

    constexpr std::optional<ValueRange> edit_range_for(Tool tool) const {
        return edit_range_of != nullptr ? std::optional(edit_range_of(tool)) : edit_range;
    }
    constexpr std::optional<ValueRange> preset_range_for(Tool tool) const {
        return preset_range_of != nullptr ? std::optional(preset_range_of(tool)) : preset_range;
    }
    constexpr bool in_presets_of(Tool tool) const { return preset_tools == nullptr || preset_tools(tool); }
};

template <class Member>
constexpr auto style_field(Member member, std::string_view pin, std::string_view preset) {
    StyleField<typename decltype(style_place(member))::Type> field;
    field.place = style_place(member);
    field.pin = pin;
    field.preset = preset;
    return field;
}

// Every value of the style, in the order of its members.
inline constexpr auto kStyleFields = std::tuple{
    style_field(&AnnotationStyle::color, "color", "color").text_pins(kRgb).presets(kRgb),
    style_field(&AnnotationStyle::width, "width", "width")
        .pins(kAnyLength).text_pins({0.0, 4096.0}).presets(preset_width_range).edits(edit_width_range),
    style_field(&AnnotationStyle::block_size, "blockSize", "block_size").presets({2.0, 128.0}).edits({2.0, 64.0}),
    style_field(&AnnotationStyle::opacity, "opacity", "opacity")
        .pins(kFraction).text_pins(kFraction).presets(kFraction).edits(kFraction),
    style_field(&AnnotationStyle::filled, "filled", "filled"),
    style_field(&AnnotationStyle::radius, "radius", "radius")
        .pins(kAnyLength).text_pins({0.0, 65535.0}).presets({0.0, 2048.0}).edits(kEditRadius),
    style_field(&AnnotationStyle::rectangle_radii, "rectangleRadii", "rectangle_radii")
        .pins(kAnyLength, core::json::Presence::defaulted, core::json::Write::unless_empty)
        .presets({0.0, 2048.0}, carries_corner_radii).edits(kEditRadius),
    style_field(&AnnotationStyle::effect_radius, "effectRadius", "effect_radius")
        .pins(kAnyLength, core::json::Presence::defaulted).presets({0.0, 2048.0}, carries_effect_radius)
        .edits(kEditRadius),
    style_field(&AnnotationStyle::font_size, "fontSize", "font_size")
        .pins(kPositiveLength).text_pins({1.0, 16384.0}).presets({1.0, 1024.0}).edits({8.0, 72.0}),
    style_field(&AnnotationStyle::bold, "bold", "bold"),
    style_field(&TextStyle::font, "fontName", "font_family"),
    style_field(&TextStyle::italic, "italic", "italic"),
    style_field(&TextStyle::underline, "underline", "underline"),
    style_field(&TextStyle::strike, "strike", "strike"),
    style_field(&TextStyle::alignment, "alignment", "text_alignment"),
    style_field(&TextStyle::outline, "outline", "text_outline"),
    style_field(&TextStyle::outline_color, "outlineColor", "text_outline_color").text_pins(kRgb).presets(kRgb),
    style_field(&TextStyle::outline_width, "outlineWidth", "text_outline_width")
        .pins(kAnyLength).text_pins({0.0, 4096.0}).presets({0.0, 128.0}).edits({1.0, 12.0}),
    style_field(&TextStyle::background, "background", "text_background"),
    style_field(&TextStyle::background_color, "backgroundColor", "text_background_color").text_pins(kRgb).presets(kRgb),
    style_field(&TextStyle::background_opacity, "backgroundOpacity", "text_background_opacity")
        .pins(kFraction).text_pins(kFraction).presets(kFraction).edits(kFraction),
    style_field(&TextStyle::background_radius, "backgroundRadius", "text_background_radius")
        .pins(kAnyLength).text_pins({0.0, 65535.0}).presets({0.0, 2048.0}).edits(kEditRadius),
    style_field(&AnnotationStyle::arrow_head, "arrowHead", "arrow_head"),
    style_field(&AnnotationStyle::arrow_start, "arrowStart", "arrow_start"),
    style_field(&AnnotationStyle::arrow_end, "arrowEnd", "arrow_end"),
    style_field(&AnnotationStyle::dashed, "dashed", "dashed"),
    style_field(&AnnotationStyle::pencil_smooth, "pencilSmooth", "pencil_smooth"),
    style_field(&AnnotationStyle::polyline_smooth, "polylineSmooth", "polyline_smooth"),
    // The presets never wrote the highlighter's look; files that carry it are still read.
    style_field(&AnnotationStyle::highlighter_blend, "highlighterBlend", "highlighter_blend")
        .read_from_presets_of(carries_highlighter_blend),
    style_field(&AnnotationStyle::highlighter_shape, "highlighterShape", "highlighter_shape")
        .read_from_presets_of(carries_highlighter_shape),
};

inline constexpr std::size_t kStyleFieldCount = std::tuple_size_v<decltype(kStyleFields)>;

// Calls `visit` with every row of the table, in order.
template <class Visit>
constexpr void for_each_style_field(Visit&& visit) {
    std::apply([&](const auto&... field) { (visit(field), ...); }, kStyleFields);
}

namespace detail {
template <class Value, class Field>
constexpr bool at_place(const Field& field, const StylePlace<Value>& place) {
    if constexpr (std::is_same_v<typename Field::Type, Value>) return field.place == place;
    else return false;
}
template <auto Member, std::size_t... I>
consteval std::size_t style_field_index(std::index_sequence<I...>) {
    constexpr auto place = style_place(Member);
    constexpr std::array<bool, sizeof...(I)> matches{at_place(std::get<I>(kStyleFields), place)...};
    for (std::size_t i = 0; i < matches.size(); ++i) {
        if (matches[i]) return i;
    }
    return matches.size();
}
}  // namespace detail

// The row of the value at `Member` (`&AnnotationStyle::width`, `&TextStyle::outline_width`).
template <auto Member>
constexpr const auto& style_field_at() {
    constexpr std::size_t index = detail::style_field_index<Member>(std::make_index_sequence<kStyleFieldCount>{});
    static_assert(index < kStyleFieldCount, "the style has no value at this member");
    return std::get<index>(kStyleFields);
}

// One key of a stored form of the style: the row and the member of the stored record holding it.
template <class Field, class Record, class Member>
struct StyleKey {
    using Stored = Member;
    Field field;
    Member Record::*member;
};

template <auto Live, class Record, class Member>
constexpr auto style_key(Member Record::*member) {
    using Field = std::remove_cvref_t<decltype(style_field_at<Live>())>;
    return StyleKey<Field, Record, Member>{style_field_at<Live>(), member};
}

// Whether a stored form's key holds the value of `field`.
template <class Key, class Field>
constexpr bool key_holds(const Key& key, const Field& field) {
    return detail::at_place(key.field, field.place);
}

// How many of a stored form's keys hold the value of `field`; each form names its keys in its own
// stored order, and a check over this count keeps every value stored exactly once.
template <class Keys, class Field>
constexpr std::size_t style_key_count(const Keys& keys, const Field& field) {
    return std::apply([&](const auto&... key) { return (std::size_t{key_holds(key, field)} + ... + 0); },
                      keys);
}

// Whether the keys hold every value of the style once, but those the form does not store.
template <class Keys, class... Left>
constexpr bool keys_store_each_value_once(const Keys& keys, const Left&... left_out) {
    bool once = true;
    for_each_style_field([&](const auto& field) {
        const bool left = (detail::at_place(left_out, field.place) || ... || false);
        once = once && style_key_count(keys, field) == (left ? 0 : 1);
    });
    return once;
}

}  // namespace brivanta::annotation
