#pragma once

#include <functional>

#include "toolbar/theme.hpp"
#include "toolbar/toolbar_icons.hpp"
#include "ui/element.hpp"
#include "viewer/image_viewer.hpp"

// The row of buttons across the top of the viewer window. Every button ends in a viewer action;
// the action's enable rule decides how it is drawn, and a press on a disabled button still reaches
// the dispatcher (which then only closes the more menu).
namespace brivanta::viewer {

inline constexpr float kToolbarHeight = 52;

struct ToolbarContext {
    bool dialog_open = false;
    bool dragging_out = false;
    // Whether the program offers a hand-over to the editor's crop (its button is left out without).
    bool crop_offered = false;
    bool tools_offered = false;
    bool ocr_offered = false;
    // A left-button press on the button of an action, at its window position.
    std::function<void(ViewerAction, ui::Point, ui::EventContext&)> run;
    // A press on a page button: the page and the load generation the toolbar was built for.
    std::function<void(std::uint32_t, std::uint64_t, ui::EventContext&)> open_page;
};

// The icon of the shared set with that file name.
toolbar::ToolbarIcon viewer_icon(std::string_view name);

ui::Element viewer_toolbar(const ImageViewer& viewer, const ToolbarContext& context, const theme::ThemePalette& palette);

}  // namespace brivanta::viewer
