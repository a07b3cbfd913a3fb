#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pin/rich_text_wire.hpp"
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

struct WireTextStyle : WireTextLook {
    std::uint32_t color = 0;
    float width = 0.0F;
    float opacity = 0.0F;
    std::optional<WireTextStyleExtras> extras;
    friend bool operator==(const WireTextStyle&, const WireTextStyle&) = default;
};

struct WireTextObject {
    std::string text;
    WirePoint start;
    WirePoint end;
    float rotation = 0.0F;
    WireTextStyle style;
    std::optional<WireRichText> rich;
    friend bool operator==(const WireTextObject&, const WireTextObject&) = default;
};

constexpr auto describe(Type<WirePoint>) {
    return record("WirePoint", UnknownKeys::skip, field("x", &WirePoint::x), field("y", &WirePoint::y));
}

constexpr auto describe(Type<WireTextStyleExtras>) {
    using E = WireTextStyleExtras;
    return record("WireTextStyleExtras", UnknownKeys::skip, field("blockSize", &E::block_size),
                  field("filled", &E::filled), field("radius", &E::radius), field("arrowHead", &E::arrow_head),
                  field("arrowStart", &E::arrow_start), field("arrowEnd", &E::arrow_end), field("dashed", &E::dashed),
                  field("pencilSmooth", &E::pencil_smooth), field("polylineSmooth", &E::polyline_smooth),
                  field("highlighterBlend", &E::highlighter_blend), field("highlighterShape", &E::highlighter_shape));
}

// The `extras` of a text style: null is none; read from the buffered tree inside history commands.
using WireTextStyleExtrasCodec =
    core::json::OptionalOf<core::json::GatheredAsTree<core::json::Codec<WireTextStyleExtras>>>;

constexpr auto describe(Type<WireTextStyle>) {
    return record("WireTextStyle", UnknownKeys::skip, field("color", &WireTextStyle::color),
                  field("width", &WireTextStyle::width), field("opacity", &WireTextStyle::opacity),
                  text_look_fields(),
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
