#pragma once

#include "ui/element.hpp"
#include "ui/window.hpp"

namespace brivanta::main_window {

class MainWindowView;

// The scrolling list of day groups.
inline constexpr const char* kHistoryListId = "history-list";

// The History page: filter chips, the search box, the items in day groups of thumbnail cards, the undo bar.
ui::Element render_history_page(MainWindowView& view, ui::Window& window);
// The quick look over the page: the focused item's image as large as the window allows.
ui::Element render_quick_look(MainWindowView& view, ui::Window& window);
// The media popup over the page: a chosen video in the full viewer, with its close link.
ui::Element render_media_popup(MainWindowView& view, ui::Window& window);

}  // namespace brivanta::main_window
