#pragma once

#include <cstdint>
#include <string_view>

#include "core/bilingual_text.hpp"

// The pages of the main window and the tabs of its settings page, by the codes the command line,
// page requests between processes and the control lookup share.
namespace brivanta::settings_window {

enum class SettingsPage : std::uint8_t { pins = 0, library = 1, settings = 2, help = 3, none = 4 };

enum class SettingsTab : std::uint8_t {
    general = 0,
    capture = 1,
    pin = 2,
    translation = 3,
    hotkeys = 4,
    save = 5,
    toolbar = 6,
    none = 7,
};

inline constexpr std::uint8_t kSettingsTabCount = 7;

struct SettingsTabInfo {
    std::string_view element_id;
    core::BilingualText title;
    core::BilingualText subtitle;
};

// The tab's navigation id, title and subtitle; a code outside the tabs gives the General tab's.
const SettingsTabInfo& settings_tab_info(SettingsTab tab);
core::BilingualText settings_tab_title(SettingsTab tab);

// The tab a control's element id lives on, or `none`.
SettingsTab find_settings_tab_for_element(std::string_view id);

// The page a "--page" word or a page request code names: `none` for anything else.
SettingsPage settings_page_from_code(std::uint8_t code);

}  // namespace brivanta::settings_window
