#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/app_command.hpp"
#include "settings/quick_action.hpp"
#include "settings/settings_record.hpp"

// The tray menu as data (ids, labels with their shortcut texts, submenus, icons, the default
// item) and the tray icon's tooltip, in the interface language; the tray draws it.
namespace brivanta::resident {

inline constexpr std::uint32_t kMenuHelp = 3;
inline constexpr std::uint32_t kMenuExit = 4;
inline constexpr std::uint32_t kMenuCloseAllPins = 14;
inline constexpr std::uint32_t kMenuFirstQuickAction = 256;
inline constexpr std::uint32_t kMenuQuickActionLimit = 64;

struct MenuEntry {
    enum class Kind : std::uint8_t { item, separator, submenu };
    Kind kind = Kind::item;
    std::uint32_t id = 0;
    std::string label;  // "text\tshortcut" where a shortcut is shown
    bool bold = false;
    std::vector<MenuEntry> children;
    // The icon's name in the icon set ("icons/<name>.svg"); only top-level entries have one.
    std::string icon;
};

// The command a menu id stands for (ids 1, 2, 5-10, 13, 16, 18-20), none for the others.
std::optional<settings::AppCommand> menu_command(std::uint32_t id);

std::vector<MenuEntry> build_tray_menu(const settings::Settings& settings,
                                       const std::vector<settings::QuickAction>& quick_actions);

// Three lines: the product, the two main shortcuts, the clicks.
std::string tray_tooltip(const settings::Settings& settings);

}  // namespace brivanta::resident
