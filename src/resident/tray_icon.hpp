#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "resident/resident_state.hpp"
#include "resident/tray_menu_model.hpp"

class QMenu;

// The tray icon (Qt's system tray: StatusNotifierItem where a watcher runs, the XEmbed tray
// otherwise), its tooltip, menu, balloons and the quick toasts.
namespace brivanta::resident {

// What a click on the icon asks for.
enum class TrayClick : std::uint8_t { ignore = 0, capture = 1, menu = 2 };
// Qt's activation reasons: a plain click captures, the context click opens the menu, the rest
// (double and middle clicks) is ignored, so a double click does not ask twice.
TrayClick classify_tray_activation(int reason);

// "无法添加托盘图标" / "Cannot add the tray icon" when no tray is there to take it.
core::Result<void> add_tray_icon(ResidentState& state);
// Start-up. Many desktops run no tray, and X has no shell whose restart could bring one: without a
// tray the resident runs on with its hotkeys and triggers, says so once on standard error, and
// watches for a tray manager, whose arrival posts WM_APP+8 (the "TaskbarCreated" of X11).
void start_tray_icon(ResidentState& state);
// WM_APP+8: a tray appeared. Adds the icon when there is none; a tray that restarts under an icon
// already added takes it back by itself.
void tray_appeared(ResidentState& state);
void remove_tray_icon(ResidentState& state);
void update_tray_tooltip(ResidentState& state);
// Every report of the resident: a balloon titled "Lumetra" with the information or error icon;
// while there is no icon, an error is a line on standard error instead.
void show_balloon(ResidentState& state, const std::string& text, bool error);
// The entries as the menu shows them: labels as plain text (no "&" shortcut marks), the id as
// each action's data, the default item bold, the top-level icons drawn for the theme.
void fill_tray_menu(QMenu& menu, const std::vector<MenuEntry>& entries, settings::Theme theme);
// Shows the menu at the cursor; the chosen id, none when dismissed.
std::optional<std::uint32_t> show_tray_menu(ResidentState& state);
void show_quick_toasts(ResidentState& state);

}  // namespace brivanta::resident
