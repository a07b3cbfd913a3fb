#pragma once

#include <string_view>

// The suite's icon set, compiled into the program from assets/icons/ at build time: every window
// draws its icons from here, and nothing is read from disk.
namespace brivanta::ui {

// The SVG text of an asset path "icons/<name>.svg", empty for a path the set does not hold.
// Paths compare as bytes: a different letter case or a leading slash finds nothing.
std::string_view embedded_icon_svg(std::string_view path);

}  // namespace brivanta::ui
