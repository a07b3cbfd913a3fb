#pragma once

#include <string>
#include <string_view>

#include <QImage>

// The tray menu's item icons: the suite's SVG icons drawn in one colour at the menu's icon size.
namespace brivanta::resident {

// (dpi × 16 + 48) / 96 pixels square: 16 at 96 dpi, 20 at 120, 24 at 144.
int tray_menu_icon_side(int dpi);

// The SVG text with every "currentColor", then every "black", replaced by the colour, which is
// how the icon set names its ink.
std::string tint_icon_svg(std::string_view svg, std::string_view color);

// Icon `name` ("icons/<name>.svg") drawn side × side in the colour, scaled uniformly; a null image
// when the set lacks the icon, its text is not UTF-8 or it does not parse, so that the item is
// shown without one.
QImage render_tray_menu_icon(std::string_view name, std::string_view color, int side);

}  // namespace brivanta::resident
