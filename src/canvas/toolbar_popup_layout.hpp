#pragma once

#include "core/geometry.hpp"
#include "toolbar/popup_placement.hpp"
#include "toolbar/toolbar_layout.hpp"

namespace brivanta::canvas {

// The bars a toolbar popup is sized and placed against when the window has no laid-out toolbar of
// its own: the default toolbar (its 19 items, at most 602 logical pixels wide) beside `anchor`
// inside `screen`. Both rectangles are physical pixels; the anchor counts only where it lies on the
// screen (all of it when it lies off the screen). The result is in logical pixels; `tool` picks
// the property bar that is measured with it.
toolbar::ToolbarLayout layout_default_toolbar_popup(const core::RectF& anchor, const core::RectF& screen,
                                                    float scale_factor, const toolbar::ToolbarAnchor& state,
                                                    toolbar::Tool tool);

}  // namespace brivanta::canvas
