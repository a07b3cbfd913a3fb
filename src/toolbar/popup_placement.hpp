#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "toolbar/popup_kind.hpp"

namespace brivanta::toolbar {

// Where a popup of the wanted size goes beside an anchor (the selection bar) inside an area (its
// screen), logical pixels, nothing rounded: 8 pixels to the right of the anchor when it fits,
// else 8 to the left, else kept inside the area as far right as it fits (covering part of the
// anchor); vertically centred on the anchor and kept inside the area. A wanted side that is not
// finite takes the area's; a finite one is limited to 0 … the area's. The area is never negative
// or NaN in size (the callers lay it out from a screen).
core::RectF place_popup_beside_anchor(const core::RectF& anchor, const core::RectF& area, float wanted_width,
                                      float wanted_height);

// The bars popups hang from, window pixels: the primary toolbar, the property bar, the area popups
// stay in, and whether the property bar sits above the toolbar.
struct ToolbarLayout {
    core::RectF toolbar;
    core::RectF property;
    core::RectF bounds;
    bool stacked_above = false;
};

enum class SelectionBarForm : std::uint8_t { None, Compact, Full };

struct SelectionBarLayout {
    core::RectF bar;
    core::RectF bounds;
    core::RectF selection;
    SelectionBarForm form = SelectionBarForm::None;
    float finish_offset = 0;  // the measured width of the size text plus 45
};

// What the self-test scenarios record of one frame.
struct ToolbarLayoutSnapshot {
    std::unordered_map<std::string, core::PointF> centres;
    SelectionBarLayout selection_bar;
    ToolbarLayout toolbar;
    OpenPopup popup;
};

// The centre recorded for the element, or "未绘制控件：" followed by the id when it was not drawn.
core::Result<core::PointF> snapshot_element_centre(const ToolbarLayoutSnapshot& snapshot, std::string_view id);

// Margins 12, gap 8; above or below the bars, else beside them (unclamped horizontally).
core::RectF place_toolbar_popup(const ToolbarLayout& layout, float width, float height,
                                std::optional<core::PointF> anchor, bool include_property_bar);
// Margins 12, gap 4 to the toolbar and 8 to the property bar.
core::RectF place_toolbar_flyout(const ToolbarLayout& layout, float anchor_x, float button_width, float width,
                                 float height, bool property_row_shown);
// Gap 4, no margin; a non-finite preferred x means the bar's x.
core::RectF place_selection_bar_popup(const SelectionBarLayout& bar, float width, float height, float preferred_x);
core::RectF popup_rect_for_kind(const ToolbarLayoutSnapshot& snapshot, float width, float height);
// Within one physical pixel on both axes; `scale` is physical pixels per window pixel.
bool points_match_within_pixel(core::PointF a, core::PointF b, float scale);

// The self-test probe: the primary toolbar rectangle exactly equal in both snapshots and the
// "primary-toolbar" centre within one physical pixel.
core::Result<void> probe_primary_toolbar_stable(const ToolbarLayoutSnapshot& before,
                                                const ToolbarLayoutSnapshot& after, float scale);
bool probe_popup_centred(const ToolbarLayoutSnapshot& snapshot, float width, float height, core::PointF measured,
                         float scale);

}  // namespace brivanta::toolbar
