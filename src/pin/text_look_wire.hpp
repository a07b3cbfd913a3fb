#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "pin/wire_read.hpp"

namespace brivanta::pin {

// The text look that an annotation's style and a text pin's style both store, as fourteen
// members from `fontSize` to `backgroundRadius` in this order.
struct WireTextLook {
    float font_size = 0.0F;
    bool bold = false;
    std::string font_name;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::string alignment;
    bool outline = false;
    std::uint32_t outline_color = 0;
    float outline_width = 0.0F;
    bool background = false;
    std::uint32_t background_color = 0;
    float background_opacity = 0.0F;
    float background_radius = 0.0F;
    friend bool operator==(const WireTextLook&, const WireTextLook&) = default;
};

// The look's keys, all required, for the descriptions of the styles that store it.
constexpr auto text_look_fields() {
    return std::tuple{
        field("fontSize", &WireTextLook::font_size),
        field("bold", &WireTextLook::bold),
        field("fontName", &WireTextLook::font_name),
        field("italic", &WireTextLook::italic),
        field("underline", &WireTextLook::underline),
        field("strike", &WireTextLook::strike),
        field("alignment", &WireTextLook::alignment),
        field("outline", &WireTextLook::outline),
        field("outlineColor", &WireTextLook::outline_color),
        field("outlineWidth", &WireTextLook::outline_width),
        field("background", &WireTextLook::background),
        field("backgroundColor", &WireTextLook::background_color),
        field("backgroundOpacity", &WireTextLook::background_opacity),
        field("backgroundRadius", &WireTextLook::background_radius),
    };
}

}  // namespace brivanta::pin
