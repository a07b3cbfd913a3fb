/*
 * Gives the name a font is stored under, using kDefaultTextFont for index 0.
 */
#include "pin/style_wire.hpp"

#include "annotation/text/format.hpp"

namespace brivanta::pin {

std::string wire_font_name(annotation::FontFamily font) {
    return font.index == 0 ? std::string(annotation::kDefaultTextFont) : annotation::font_family_name_at(font.index);
}

}  // namespace brivanta::pin
