#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

inline constexpr std::size_t kTextLookFieldCount = 14;

// Reads member `field` (0 for `fontSize`) of the look.
WireReadResult<void> read_text_look_field(Reader& reader, WireTextLook& look, std::size_t field);
void write_text_look(Writer& writer, const WireTextLook& look);

}  // namespace brivanta::pin
