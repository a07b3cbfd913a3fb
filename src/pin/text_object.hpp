/*
 * Holds one text object in its stored form and lists, as constexpr descriptions, how its members
 * map to JSON keys. WireTextObject holds a WireTextStyle, which adds colour, width and opacity to
 * the inherited text look and may carry a WireTextStyleExtras. The two key tuples tie each stored
 * member to a member of the live AnnotationStyle, and the describe functions build their fields
 * from these tuples. The code that converts styles to and from live objects uses the same tuples,
 * so a style value missing from them is neither written nor restored.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pin/rich_text_wire.hpp"
#include "pin/style_wire.hpp"
#include "pin/text_look_wire.hpp"
#include "pin/wire_read.hpp"

namespace brivanta::pin {

// A point of a text-pin object, written as an object with `x` and `y`.
struct WirePoint {
    float x = 0.0F;
    float y = 0.0F;
    friend bool operator==(const WirePoint&, const WirePoint&) = default;
};

// The tool values of a style beyond text, carried so a text pin keeps a whole style.
struct WireTextStyleExtras {
    // A member added here also needs an entry in kTextStyleExtrasKeys, since both the description
    // and the style conversion walk that tuple and not the struct.
    std::uint32_t block_size = 16;
    bool filled = false;
    float radius = 0.0F;
    std::string arrow_head;
    bool arrow_start = false;
    bool arrow_end = true;
    bool dashed = false;
    bool pencil_smooth = true;
    bool polyline_smooth = false;
    std::string highlighter_blend;
    std::string highlighter_shape;
    friend bool operator==(const WireTextStyleExtras&, const WireTextStyleExtras&) = default;
};

// The stored order comes from kWireTextStyleKeys: color, width and opacity first, then the
// inherited look, then extras. Moving members in the struct does not change it.
struct WireTextStyle : WireTextLook {
    std::uint32_t color = 0;
    float width = 0.0F;
    float opacity = 0.0F;
    // When this is empty, annotation_from_text_object keeps the values of
    // default_annotation_style, not the initialisers of WireTextStyleExtras.
    std::optional<WireTextStyleExtras> extras;
    // Compares the WireTextLook base as well, so the base has to stay comparable or this operator
    // is deleted.
    friend bool operator==(const WireTextStyle&, const WireTextStyle&) = default;
};

struct WireTextObject {
    std::string text;
    // Start and end become points 0 and 1 of the live object, in that order.
    WirePoint start;
    WirePoint end;
    float rotation = 0.0F;
    WireTextStyle style;
    // Empty for an object without runs of its own; the live object's rich pointer then stays null.
    std::optional<WireRichText> rich;
    friend bool operator==(const WireTextObject&, const WireTextObject&) = default;
};

// The quoted keys are the stored names, so a C++ member can be renamed freely but a key cannot
// without losing old documents' values.
constexpr auto describe(Type<WirePoint>) {
    return record("WirePoint", UnknownKeys::skip, field("x", &WirePoint::x), field("y", &WirePoint::y));
}

// The extras' keys in stored order.
inline constexpr auto kTextStyleExtrasKeys = std::tuple{
    annotation::style_key<&annotation::AnnotationStyle::block_size>(&WireTextStyleExtras::block_size),
    annotation::style_key<&annotation::AnnotationStyle::filled>(&WireTextStyleExtras::filled),
    annotation::style_key<&annotation::AnnotationStyle::radius>(&WireTextStyleExtras::radius),
    annotation::style_key<&annotation::AnnotationStyle::arrow_head>(&WireTextStyleExtras::arrow_head),
    annotation::style_key<&annotation::AnnotationStyle::arrow_start>(&WireTextStyleExtras::arrow_start),
    annotation::style_key<&annotation::AnnotationStyle::arrow_end>(&WireTextStyleExtras::arrow_end),
    annotation::style_key<&annotation::AnnotationStyle::dashed>(&WireTextStyleExtras::dashed),
    annotation::style_key<&annotation::AnnotationStyle::pencil_smooth>(&WireTextStyleExtras::pencil_smooth),
    annotation::style_key<&annotation::AnnotationStyle::polyline_smooth>(&WireTextStyleExtras::polyline_smooth),
    annotation::style_key<&annotation::AnnotationStyle::highlighter_blend>(&WireTextStyleExtras::highlighter_blend),
    annotation::style_key<&annotation::AnnotationStyle::highlighter_shape>(&WireTextStyleExtras::highlighter_shape),
};

constexpr auto describe(Type<WireTextStyleExtras>) {
    return record("WireTextStyleExtras", UnknownKeys::skip, pin_style_fields(kTextStyleExtrasKeys));
}

// The `extras` of a text style: null is none; read from the buffered tree inside history commands.
using WireTextStyleExtrasCodec =
    core::json::OptionalOf<core::json::GatheredAsTree<core::json::Codec<WireTextStyleExtras>>>;

// The style's keys in stored order, before its extras.
inline constexpr auto kWireTextStyleKeys = std::tuple_cat(
    std::tuple{
        annotation::style_key<&annotation::AnnotationStyle::color>(&WireTextStyle::color),
        annotation::style_key<&annotation::AnnotationStyle::width>(&WireTextStyle::width),
        annotation::style_key<&annotation::AnnotationStyle::opacity>(&WireTextStyle::opacity),
    },
    kTextLookKeys);
// A text pin stores no per-corner or effect radius.
static_assert(annotation::keys_store_each_value_once(
    std::tuple_cat(kWireTextStyleKeys, kTextStyleExtrasKeys),
    annotation::style_field_at<&annotation::AnnotationStyle::rectangle_radii>(),
    annotation::style_field_at<&annotation::AnnotationStyle::effect_radius>()));

constexpr auto describe(Type<WireTextStyle>) {
    // The extras are a nested object under their own key, so they are described here and are not
    // part of the key tuple.
    return record("WireTextStyle", UnknownKeys::skip, pin_style_fields(kWireTextStyleKeys),
                  field<WireTextStyleExtrasCodec>("extras", &WireTextStyle::extras, Presence::defaulted,
                                                  Write::unless_empty));
}

constexpr auto describe(Type<WireTextObject>) {
    return record("WireTextObject", UnknownKeys::skip, field("text", &WireTextObject::text),
                  field("start", &WireTextObject::start), field("end", &WireTextObject::end),
                  field("rotation", &WireTextObject::rotation), field("style", &WireTextObject::style),
                  field<WireRichTextCodec>("rich", &WireTextObject::rich, Presence::defaulted, Write::unless_empty));
}

}  // namespace brivanta::pin
