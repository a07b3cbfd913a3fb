#include "resident/tray_theme.hpp"

#include "toolbar/theme.hpp"
#include "ui/appearance.hpp"

namespace brivanta::resident {

bool tray_theme_is_dark(settings::Theme theme) {
    switch (theme) {
        case settings::Theme::dark: return true;
        case settings::Theme::light: return false;
        case settings::Theme::system: break;
    }
    // The desktop's appearance, which every window of the suite follows too; read anew each time,
    // since the resident outlives any change of the desktop's theme.
    ui::poll_system_appearance();
    return !theme::appearance_is_light(ui::system_appearance());
}

std::string_view tray_menu_icon_color(bool dark) { return dark ? "#d4d4d4" : "#404040"; }

}  // namespace brivanta::resident
