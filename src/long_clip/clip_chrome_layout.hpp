#pragma once

#include "core/geometry.hpp"

namespace brivanta::long_clip {

// The regions of the clip editor's window, logical pixels: the top bar, the status bar, the tools
// column on the left, the properties panel on the right (width 0 when hidden), the navigation
// block (the navigation area and its 14-px gap strip) and the canvas that shows the clipped image.
struct ClipChromeLayout {
    core::RectF top_bar, status_bar, tools_column, properties_panel;
    core::RectF navigation_block, navigation_area, gap_strip, canvas;
};

// A window below 760 px wide gets the narrow layout: no navigation and no properties panel.
ClipChromeLayout clip_chrome_layout(float width, float height, bool horizontal, bool properties_open);

}  // namespace brivanta::long_clip
