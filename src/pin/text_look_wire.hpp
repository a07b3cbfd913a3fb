/*
 * Holds the stored form of the text look and ties each of its members to a field of the live
 * annotation style. The struct keeps plain values such as numbers, switches and names, while
 * `kTextLookKeys` lets the generic code for descriptions, conversions and checks walk over them.
 * The order of the keys is also the order of the field numbers in `read_text_look_field`, so the
 * two must change together.
 */
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "annotation/style_fields.hpp"
#include "pin/wire_read.hpp"

namespace brivanta::pin {

// The text look that an annotation's style and a text pin's style both store, as fourteen
// members from `fontSize` to `backgroundRadius` in this order.
struct WireTextLook {
    // The zero and empty defaults only give members a defined value before reading; they are not
    // the defaults of a live style.
    float font_size = 0.0F;
    bool bold = false;
    // Kept as the stored name, without asking here whether such a font exists.
    std::string font_name;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // Also a name rather than a number; reading accepts any string, and matching it to a known
    // alignment is left to later checks.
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

// The look's keys in stored order, for the styles that store it.
inline constexpr auto kTextLookKeys = std::tuple{
    annotation::style_key<&annotation::AnnotationStyle::font_size>(&WireTextLook::font_size),
    annotation::style_key<&annotation::AnnotationStyle::bold>(&WireTextLook::bold),
    annotation::style_key<&annotation::TextStyle::font>(&WireTextLook::font_name),
    annotation::style_key<&annotation::TextStyle::italic>(&WireTextLook::italic),
    annotation::style_key<&annotation::TextStyle::underline>(&WireTextLook::underline),
    annotation::style_key<&annotation::TextStyle::strike>(&WireTextLook::strike),
    annotation::style_key<&annotation::TextStyle::alignment>(&WireTextLook::alignment),
    annotation::style_key<&annotation::TextStyle::outline>(&WireTextLook::outline),
    annotation::style_key<&annotation::TextStyle::outline_color>(&WireTextLook::outline_color),
    annotation::style_key<&annotation::TextStyle::outline_width>(&WireTextLook::outline_width),
    annotation::style_key<&annotation::TextStyle::background>(&WireTextLook::background),
    annotation::style_key<&annotation::TextStyle::background_color>(&WireTextLook::background_color),
    annotation::style_key<&annotation::TextStyle::background_opacity>(&WireTextLook::background_opacity),
    annotation::style_key<&annotation::TextStyle::background_radius>(&WireTextLook::background_radius),
};

}  // namespace brivanta::pin
