#pragma once

#include <optional>

#include "core/error.hpp"
#include "settings_window/settings_view.hpp"
#include "ui/app.hpp"

// Opening the main window on a page: the window of this process when there is one, else the
// window another process shows for the same data directory (which takes the page), else a new one.
namespace brivanta::settings_window {

// The window shown here, or none when another process's window took the page. A tab given is
// where a new window of this process opens.
core::Result<std::optional<ui::WindowHandle>> open_main_window_page(ui::App& app, const SettingsViewServices& services,
                                                                    SettingsPage page,
                                                                    SettingsTab tab = SettingsTab::none);

// The size of a new window on a primary display of `width` × `height` physical pixels.
platform::PhysicalRect settings_window_bounds(std::optional<platform::PhysicalRect> primary);

}  // namespace brivanta::settings_window
