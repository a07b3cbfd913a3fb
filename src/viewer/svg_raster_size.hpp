#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "core/bilingual_text.hpp"
#include "image/svg/prescan.hpp"

// The size an SVG is rasterised at again, as the user types it: whole pixels from 1 to 65535 a
// side and at most 32 million pixels.
namespace brivanta::viewer {

// The size, or the text that tells what is wrong (width read first; a bad width ends it).
std::variant<image::SvgRasterSize, core::BilingualText> parse_svg_raster_size(std::string_view width, std::string_view height);

}  // namespace brivanta::viewer
