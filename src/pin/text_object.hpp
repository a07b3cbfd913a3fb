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

WireReadResult<WirePoint> read_wire_point(Reader& reader);
WireReadResult<WireTextStyleExtras> read_wire_text_style_extras(Reader& reader);
WireReadResult<WireTextStyle> read_wire_text_style(Reader& reader);
WireReadResult<WireTextObject> read_wire_text_object(Reader& reader);

void write_wire_text_object(Writer& writer, const WireTextObject& object);

}  // namespace brivanta::pin
