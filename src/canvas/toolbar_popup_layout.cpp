/*
 * Works out where the default toolbar and its property bar would stand beside an anchor. The
 * anchor is clipped to the screen in physical pixels, both rectangles are converted to logical
 * pixels, and the general placement routine does the rest.
 */
#include "canvas/toolbar_popup_layout.hpp"

#include <cmath>
#include <vector>

namespace brivanta::canvas {
namespace {

constexpr float kDefaultToolbarWidth = 602;
// Grip, seven tools, separator, three tools, separator, six actions.
const std::vector<float> kDefaultItemWidths{12, 32, 32, 32, 32, 32, 32, 32, 9, 32,
                                            32, 32, 9, 32, 32, 32, 32, 32, 32};

core::RectF logical(const core::RectF& r, float scale) {
    return {r.x / scale, r.y / scale, r.width / scale, r.height / scale};
}

}  // namespace

toolbar::ToolbarLayout layout_default_toolbar_popup(const core::RectF& anchor, const core::RectF& screen,
                                                    float scale_factor, const toolbar::ToolbarAnchor& state,
                                                    toolbar::Tool tool) {
    // The scale is a divisor, so an unusable one counts as 1. At scale 2 a screen of 3840 by 2160
    // becomes 1920 by 1080.
    const float scale = std::isfinite(scale_factor) && scale_factor > 0 ? scale_factor : 1;
    const core::RectF shown = core::intersect(anchor, screen).value_or(anchor);
    // The default widths are logical already and go in undivided.
    const auto placement = toolbar::place_toolbar_and_property_bar(logical(screen, scale), logical(shown, scale), state,
                                                                   tool, kDefaultToolbarWidth, kDefaultItemWidths);
    return {placement.toolbar, placement.property_bar, placement.area, placement.stacked_above};
}

}  // namespace brivanta::canvas
