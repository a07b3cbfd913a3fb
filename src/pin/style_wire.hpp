#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "annotation/style.hpp"
#include "annotation/style_fields.hpp"
#include "annotation/style_names.hpp"
#include "pin/wire_read.hpp"

// The pins' forms of the annotation style, derived from the style's table (annotation/style_fields):
// a stored style record lists its keys in stored order as `annotation::style_key`s, and its
// description, its conversion from a live style and its checks come from them. Raster objects and
// text pins share the key names; each form keeps its own ranges.
namespace brivanta::pin {

// The description fields of a form's keys: named, present and written as the table says.
template <class Keys>
constexpr auto pin_style_fields(const Keys& keys) {
    return std::apply(
        [](const auto&... key) {
            return std::tuple{field(key.field.pin, key.member, key.field.pin_presence, key.field.pin_write)...};
        },
        keys);
}

// The stored name of a live font family; the default family is named without asking the system
// for its font list.
std::string wire_font_name(annotation::FontFamily font);

template <class Value, class Stored>
void store_pin_value(const Value& value, Stored& stored) {
    if constexpr (std::is_same_v<Value, Stored>) {
        stored = value;
    } else if constexpr (std::is_same_v<Value, annotation::FontFamily>) {
        stored = wire_font_name(value);
    } else {
        stored = annotation::stored_style_name(annotation::style_names_of(value), value);
    }
}

// Every value of `style` that the form stores, into `record`.
template <class Record, class Keys>
void store_pin_style(const annotation::AnnotationStyle& style, Record& record, const Keys& keys) {
    std::apply([&](const auto&... key) { (store_pin_value(key.field.place.of(style), record.*key.member), ...); }, keys);
}

// Whether a stored value keeps its form's rule: a number inside `range` (each corner of a list),
// a name of its enumeration, a font name `font_name_ok` accepts. Colours, sizes and switches
// without a range take any value.
template <class Value, class Stored, class FontRule>
bool pin_value_keeps_rule(const Stored& stored, const std::optional<annotation::ValueRange>& range,
                          const FontRule& font_name_ok) {
    if constexpr (std::is_same_v<Value, annotation::FontFamily>) {
        return font_name_ok(stored);
    } else if constexpr (std::is_enum_v<Value>) {
        return annotation::style_value_named<Value>(annotation::style_names_of(Value{}), stored).has_value();
    } else if constexpr (annotation::kIsOptional<Stored>) {
        return !range || !stored || std::all_of(stored->begin(), stored->end(), [&](float r) { return range->holds(r); });
    } else {
        return !range || range->holds(stored);
    }
}

// Whether every stored value of `record` keeps its rule; `range_of(field)` picks the form's range
// from the table's row.
template <class Record, class Keys, class RangeOf, class FontRule>
bool pin_style_keeps_rules(const Record& record, const Keys& keys, const RangeOf& range_of, const FontRule& font_name_ok) {
    return std::apply(
        [&](const auto&... key) {
            return (pin_value_keeps_rule<typename std::remove_cvref_t<decltype(key.field)>::Type>(
                        record.*key.member, range_of(key.field), font_name_ok) &&
                    ...);
        },
        keys);
}

template <class Value, class Stored, class Resolve>
void restore_pin_value(Value& value, const Stored& stored, const Resolve& resolve_font) {
    if constexpr (std::is_same_v<Value, Stored>) {
        value = stored;
    } else if constexpr (std::is_same_v<Value, annotation::FontFamily>) {
        value = resolve_font(stored);
    } else {
        value = annotation::style_value_named<Value>(annotation::style_names_of(value), stored).value_or(Value{});
    }
}

// The values of a record whose values keep their rules into `style`, leaving the values it does
// not store; font names go through `resolve_font`.
template <class Record, class Keys, class Resolve>
void restore_pin_style_into(annotation::AnnotationStyle& style, const Record& record, const Keys& keys,
                            const Resolve& resolve_font) {
    std::apply([&](const auto&... key) { (restore_pin_value(key.field.place.of(style), record.*key.member, resolve_font), ...); },
               keys);
}

// The live style of a record whose values keep their rules; font names go through `resolve_font`.
template <class Record, class Keys, class Resolve>
annotation::AnnotationStyle restore_pin_style(const Record& record, const Keys& keys, const Resolve& resolve_font) {
    annotation::AnnotationStyle style;
    restore_pin_style_into(style, record, keys, resolve_font);
    return style;
}

}  // namespace brivanta::pin
