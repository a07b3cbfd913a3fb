#include "settings_window/settings_tabs.hpp"

#include <array>

namespace brivanta::settings_window {
namespace {

const std::array<SettingsTabInfo, kSettingsTabCount>& tab_table() {
    static const std::array<SettingsTabInfo, kSettingsTabCount> table{{
        {"settings-tab-general", {"常规", "General"}, {"界面外观、开机启动与本机历史", "Appearance, startup and local history"}},
        {"settings-tab-capture", {"截图", "Capture"},
         {"框选、控件吸附与截图内容", "Selection, control snapping and capture content"}},
        {"settings-tab-pin", {"贴图", "Pin"}, {"贴图恢复与滚轮缩放", "Pin restore and wheel zoom"}},
        {"settings-tab-translation", {"翻译", "Translation"},
         {"识别出的文字译成哪种语言", "Which language recognized text is translated into"}},
        {"settings-tab-hotkeys", {"快捷键", "Hotkeys"},
         {"配置截图、贴图分组与应用操作的全局快捷键", "Global shortcuts for captures, pin groups and app commands"}},
        {"settings-tab-save", {"保存", "Save"}, {"默认目录、文件命名与图片格式", "Default folder, file naming and image format"}},
        {"settings-tab-toolbar", {"工具栏", "Toolbar"},
         {"截图与贴图共用的工具及排列顺序", "Tools and their order, shared by captures and pins"}},
    }};
    return table;
}

}  // namespace

const SettingsTabInfo& settings_tab_info(SettingsTab tab) {
    const auto code = static_cast<std::uint8_t>(tab);
    return tab_table()[code < kSettingsTabCount ? code : 0];
}

core::BilingualText settings_tab_title(SettingsTab tab) { return settings_tab_info(tab).title; }

SettingsTab find_settings_tab_for_element(std::string_view id) {
    if (id.starts_with("settings-theme-") || id.starts_with("settings-language-") ||
        id.starts_with("settings-autostart") || id == "settings-history")
        return SettingsTab::general;
    if (id.starts_with("settings-pin-")) return SettingsTab::pin;
    if (id.starts_with("settings-translation-")) return SettingsTab::translation;
    if (id.starts_with("hotkey") || id.starts_with("pin-hotkey-")) return SettingsTab::hotkeys;
    if (id.starts_with("settings-save-")) return SettingsTab::save;
    if (id.starts_with("toolbar-")) return SettingsTab::toolbar;
    if (id.starts_with("settings-ocr-profile-") || id == "settings-magnifier" || id == "settings-guides" ||
        id == "settings-auto-adsorb" || id == "settings-text-copy-only" || id == "settings-cursor")
        return SettingsTab::capture;
    return SettingsTab::none;
}

SettingsPage settings_page_from_code(std::uint8_t code) {
    return code <= 3 ? static_cast<SettingsPage>(code) : SettingsPage::none;
}

}  // namespace brivanta::settings_window
