#pragma once

#include <string>

#include "toolbar/theme.hpp"
#include "ui/element.hpp"

namespace brivanta::toolbar {

// The query box of a find bar over recognised text (the capture window's and a pin's): 26 px
// high, outlined in the accent colour while it has the keys, its text muted while it only shows
// the placeholder. The caller adds the text and what a press does.
ui::Element find_query_box(std::string id, bool empty, bool focused, const theme::ThemePalette& p);

}  // namespace brivanta::toolbar
