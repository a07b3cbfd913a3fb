#pragma once

#include "ui/element.hpp"
#include "ui/window.hpp"

namespace brivanta::main_window {

class MainWindowView;

// The History page's right-hand column (`history-detail`, 300 px): a hint, the focused item's
// preview, title, properties and actions, or the summary of a selection of several.
ui::Element render_history_detail(MainWindowView& view, ui::Window& window);

}  // namespace brivanta::main_window
