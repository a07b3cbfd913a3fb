#pragma once

#include <functional>

#include "toolbar/theme.hpp"
#include "ui/element.hpp"
#include "viewer/image_viewer.hpp"

// The menu the toolbar's More button opens: the file's facts and the operations on the file
// itself, over a transparent backdrop that closes it.
namespace brivanta::viewer {

struct MoreMenuContext {
    bool dialog_open = false;
    bool dragging_out = false;
    // A left-button press on an item, at its window position.
    std::function<void(ViewerAction, ui::Point, ui::EventContext&)> run;
    // A press beside the menu.
    std::function<void(ui::EventContext&)> dismiss;
};

ui::Element viewer_more_menu(const ImageViewer& viewer, const MoreMenuContext& context, const theme::ThemePalette& palette);

}  // namespace brivanta::viewer
