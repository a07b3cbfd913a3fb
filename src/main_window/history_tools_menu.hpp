#pragma once

#include <optional>

#include "main_window/state/history_pick.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

namespace brivanta::main_window {

class MainWindowView;

// The Tools button of a placement (`history-tools-<n>`); it records where it was laid out, so
// that its menu hangs beside it.
ui::Element render_history_tools_button(MainWindowView& view, HistoryMenuPlacement placement,
                                        const theme::ThemePalette& palette);
// The header's New button (`history-new`), whose menu starts captures, pins and additions.
ui::Element render_history_new_button(MainWindowView& view, const theme::ThemePalette& palette);
// The bar that stands in for the page's normal bar in pick mode: the tool, its hint, the count,
// Cancel and Start.
ui::Element render_history_pick_banner(MainWindowView& view, const theme::ThemePalette& palette);
// The bar under the cards while two or more items are selected outside pick mode: the quick
// tools for the pick and the Tools button.
ui::Element render_history_selection_bar(MainWindowView& view, bool detail_shown, const theme::ThemePalette& palette);
// The open Tools menu over the whole window with the backdrop that closes it; none when closed.
std::optional<ui::Element> render_history_menu_layer(MainWindowView& view, ui::Window& window);

}  // namespace brivanta::main_window
