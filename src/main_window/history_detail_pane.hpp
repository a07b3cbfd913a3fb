#pragma once

#include <functional>
#include <string>

#include "toolbar/theme.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

namespace brivanta::main_window {

class MainWindowView;

// The History page's right-hand column (`history-detail`, 300 px): a hint, the focused item's
// preview, title, properties and actions, or the summary of a selection of several.
ui::Element render_history_detail(MainWindowView& view, ui::Window& window);

// The page's bordered text button.
ui::Element history_choice_button(MainWindowView& view, const char* id, std::string label, const theme::ThemePalette& palette,
                                  std::function<void(MainWindowView&, ui::Window&)> run);

}  // namespace brivanta::main_window
