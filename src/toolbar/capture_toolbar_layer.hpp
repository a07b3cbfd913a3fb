#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "toolbar/capture_properties.hpp"
#include "toolbar/capture_toolbar.hpp"
#include "toolbar/popup_placement.hpp"
#include "toolbar/toolbar_layout.hpp"

// The topmost layer of the capture window, built every frame: the primary toolbar, the property
// row, the highlight outline, and the one open popup or tool flyout, placed at the anchors the
// previous frame recorded.
namespace brivanta::toolbar {

struct CaptureLayerState {
    ToolbarViewState toolbar;
    PropertyRowState properties;
    ToolbarPlacement placement;
    Tool shown_tool = Tool::Edit;
    std::optional<core::RectF> highlight;
    bool magnifier = false, guides = false, cursor = false;  // the actions tab's view toggles
    theme::ThemeMode theme_mode = theme::ThemeMode::System;
    // Commands the editor reports unavailable (by action code), drawn disabled.
    std::function<bool(CaptureCommand)> command_available;
    // The selection bar beside the area (a plain capture only); the more popup then hangs from it.
    std::optional<SelectionBarLayout> selection_bar;
};

// The property popups (width, colours, choices, …) are built by their own renderer, given the
// toolbar layout and the anchor found for the open kind.
using PropertyPopupRenderer =
    std::function<std::optional<ui::Element>(const ToolbarLayout&, std::optional<core::PointF> anchor)>;

struct CaptureLayerEvents {
    ToolbarEvents toolbar;
    PropertyRowEvents properties;
    // Every popup kind but the more popup: the property popups, and the Finish, SelectionSize and
    // Help popups the host builds itself.
    PropertyPopupRenderer property_popup;
    // The selection bar, drawn between the property row and the popup.
    std::function<std::optional<ui::Element>()> selection_bar;
    // A flyout or more-popup row was chosen: the host closes the flyout before running the action.
    std::function<void()> close_flyout;
    std::function<void(bool inside)> flyout_pointer;
};

// The tools tab's sections, SmartMosaic only in a plain capture.
struct MoreToolSection {
    std::string title;
    std::vector<Tool> tools;
};
std::vector<MoreToolSection> more_popup_tool_sections(bool plain_capture);
// 24 + 28 r + 2 (r − 1) per section of 2r entries (24 for an empty one), 54 more on the actions
// tab, plus 46, at most 560.
float more_popup_height(const std::vector<std::size_t>& section_entries, bool actions_tab);
float more_popup_width(bool english);
float flyout_width(std::uint8_t group, bool english);
float flyout_height(std::size_t rows);
// The rows of a tool flyout (SmartMosaic only in a plain capture).
std::vector<Tool> flyout_tools(std::uint8_t group, bool plain_capture);
std::string_view flyout_row_id(Tool tool);

ToolbarLayout toolbar_layout_of(const ToolbarPlacement& placement);
ui::Element render_capture_toolbar_layer(CaptureLayerState& state, const CaptureLayerEvents& events);

}  // namespace brivanta::toolbar
