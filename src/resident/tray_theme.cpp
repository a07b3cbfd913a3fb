#include "resident/tray_theme.hpp"

#include <QGuiApplication>
#include <QPalette>

namespace brivanta::resident {

bool tray_theme_is_dark(settings::Theme theme) {
    switch (theme) {
        case settings::Theme::dark: return true;
        case settings::Theme::light: return false;
        case settings::Theme::system: break;
    }
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

std::string_view tray_menu_icon_color(bool dark) { return dark ? "#d4d4d4" : "#404040"; }

}  // namespace brivanta::resident
