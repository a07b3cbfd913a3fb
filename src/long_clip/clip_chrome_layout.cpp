/*
 * Computes the window's regions by plain arithmetic, working inwards from the bars and side
 * columns; the minimum sizes keep the canvas at least one pixel wide and high in a tiny window.
 */
#include "long_clip/clip_chrome_layout.hpp"

#include <algorithm>

namespace brivanta::long_clip {

ClipChromeLayout clip_chrome_layout(float width, float height, bool horizontal, bool properties_open) {
    const float w = std::max(width, 1.0f), h = std::max(height, 1.0f);
    const bool wide = w >= 760;
    const float column = std::min(w / 3, wide ? 70.0f : 56.0f);
    const float nav = wide ? 116.0f : 0.0f;
    const float panel = wide && properties_open ? 284.0f : 0.0f;
    const float top = std::clamp((h - 64) * 0.5f, 0.0f, 48.0f);
    // At least one pixel below the top bar, so the middle row never gets a negative height.
    const float bottom = std::max(top + 1, h - 28);
    const float right = w - panel;
    const float q = std::max(column + 1, right);
    ClipChromeLayout l;
    l.top_bar = {0, 0, w, top};
    l.status_bar = {0, bottom, w, h - bottom};
    l.tools_column = {0, top, column, bottom - top};
    l.properties_panel = {right, top, panel, bottom - top};
    if (!horizontal) {
        l.navigation_block = {q - 14 - nav, top, nav + 14, bottom - top};
        l.navigation_area = {q - 14 - nav, top, nav, bottom - top};
        l.gap_strip = {q - 14, top, 14, bottom - top};
        l.canvas = {column, top, std::max(q - 14 - nav - column, 1.0f), bottom - top};
        return l;
    }
    // Sideways, the navigation lies below the canvas and shrinks first: a middle row 150 high
    // leaves it 72 instead of 116, which with the 14 strip keeps 64 for the canvas.
    const float m = std::min(nav, std::max(bottom - top - 78, 0.0f));
    l.navigation_block = {column, bottom - 14 - m, q - column, m + 14};
    l.navigation_area = {column, bottom - 14 - m, q - column, m};
    l.gap_strip = {column, bottom - 14, q - column, 14};
    l.canvas = {column, top, q - column, std::max(bottom - 14 - m - top, 1.0f)};
    return l;
}

}  // namespace brivanta::long_clip
