/*
 * Opens the settings window on the page and tab the arguments ask for, or passes the page to one
 * that is already running. The handover is tried before the application is created, so a
 * successful one ends the mode early. Otherwise the window runs in this process until no windows
 * are left, and an opening error is carried out of the event loop to the caller.
 */
#include "studio/settings_mode.hpp"

#include <algorithm>
#include <optional>

#include "core/data_directory.hpp"
#include "settings/preferences.hpp"
#include "settings/ui_language.hpp"
#include "settings_window/open_settings_window.hpp"
#include "settings_window/settings_window_registry.hpp"
#include "studio/command_line.hpp"
#include "toolbar/theme.hpp"
#include "ui/app.hpp"

namespace brivanta::studio {
namespace {

settings_window::SettingsPage requested_page(std::span<const std::string> args) {
    const auto page = settings_window::settings_page_from_code(parse_main_window_page(args));
    // Without "--settings" an unnamed page means the library; with it, the page stays `none` for
    // the window to settle.
    const bool history_alone = std::find(args.begin(), args.end(), "--settings") == args.end();
    if (page == settings_window::SettingsPage::none && history_alone) return settings_window::SettingsPage::library;
    return page;
}

// "--page hotkeys" opens the settings page on its Hotkeys tab; handed to a running window it is
// the settings page.
settings_window::SettingsTab requested_tab(std::span<const std::string> args) {
    const auto page = std::find(args.begin(), args.end(), "--page");
    // The second test keeps a trailing "--page" with no value from being read past the end.
    if (page != args.end() && std::next(page) != args.end() && *std::next(page) == "hotkeys")
        return settings_window::SettingsTab::hotkeys;
    return settings_window::SettingsTab::none;
}

}  // namespace

core::Result<void> run_settings_mode(std::span<const std::string> args, const core::Environment& environment) {
    BRIVANTA_TRY(const auto data_dir, core::resolve_data_dir(core::data_directory_inputs(environment)));
    const auto tab = requested_tab(args);
    // "--page hotkeys" gives the hotkeys tab and so the settings page directly, without asking
    // `requested_page`.
    const auto page = tab == settings_window::SettingsTab::none ? requested_page(args) : settings_window::SettingsPage::settings;
    // Another process's window takes the page without this one starting its interface.
    if (settings_window::hand_page_to_settings_window(data_dir, page)) return core::ok();
    settings::resolve_ui_language_at_start(environment);
    const settings_window::SettingsViewServices services{environment, settings::settings_places(data_dir, environment)};
    BRIVANTA_TRY(auto app, ui::App::create());
    // The start callback returns nothing, so the error waits here, outside the application, and
    // survives its reset.
    std::optional<core::Error> failed;
    app->run([&](ui::App& running) {
        theme::ensure_theme_state(running, [places = services.places] {
            return theme::theme_settings_of(settings::load_settings(places));
        });
        auto opened = settings_window::open_main_window_page(running, services, page, tab);
        if (!opened) {
            failed = std::move(opened).error();
            return running.quit();
        }
        // Success without a window also quits, as no close handler would be there to end the loop.
        if (!*opened) return running.quit();
        auto* window = running.window(**opened);
        window->on_should_close([&running](ui::Window&) {
            // The window is still open while it is being asked, so the count is posted to run
            // later, once it has had the chance to go.
            ui::post_to_ui([&running] {
                if (running.windows().empty()) running.quit();
            });
            return true;
        });
    });
    app.reset();
    if (failed) return std::unexpected(std::move(*failed));
    return core::ok();
}

}  // namespace brivanta::studio
