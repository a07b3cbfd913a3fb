#pragma once

#include <filesystem>
#include <optional>

#include "core/environment.hpp"
#include "settings/immediate_choices.hpp"
#include "settings_window/custom_target_row.hpp"
#include "settings_window/hotkey_page.hpp"
#include "settings_window/image_translation_tab.hpp"
#include "settings_window/quick_action_editor.hpp"
#include "settings_window/quick_actions_list.hpp"
#include "settings_window/save_fields.hpp"
#include "settings_window/save_page.hpp"
#include "settings_window/service_profiles_tab.hpp"
#include "settings_window/settings_tabs.hpp"
#include "settings_window/service_menu_view.hpp"
#include "settings_window/settings_widgets.hpp"
#include "settings_window/target_menu_view.hpp"
#include "toolbar/toolbar_config.hpp"
#include "ui/executor.hpp"
#include "ui/window.hpp"

// The settings window's view: the navigation column, the page or tab shown, and the status line.
namespace brivanta::settings_window {

struct SettingsViewServices {
    core::Environment environment;
    settings::SettingsPlaces places;
};

// Where the window is: a page, and on the settings page one of its tabs.
class SettingsNavigation {
public:
    // No page is the settings page; a tab given opens the settings page on it.
    SettingsNavigation(SettingsPage page, SettingsTab tab);
    SettingsPage page() const { return page_; }
    SettingsTab tab() const { return tab_; }
    // False when it is already there.
    bool switch_page(SettingsPage page);
    bool switch_tab(SettingsTab tab);

private:
    SettingsPage page_;
    SettingsTab tab_ = SettingsTab::general;
};

class SettingsView : public ui::View {
public:
    SettingsView(ui::Window& window, SettingsViewServices services, SettingsPage page, SettingsTab tab);
    ~SettingsView() override;
    ui::Element render(ui::Window& window) override;

    const SettingsNavigation& navigation() const { return navigation_; }
    const settings::SettingsDraft& draft() const { return draft_; }
    const HotkeyPage& hotkeys() const { return hotkeys_; }
    const toolbar::ToolbarSettings& toolbar() const { return toolbar_; }
    const PositionProbes& probes() const { return probes_; }
    // Whether the keys typed now reach the hotkey recorder.
    bool recorder_has_focus(const ui::Window& window) const;

    void show_page(SettingsPage page, ui::Window& window);
    void show_tab(SettingsTab tab, ui::Window& window);

private:
    ui::Element navigation_column(const WidgetContext& widgets);
    ui::Element content(ui::Window& frame_window, const WidgetContext& widgets);
    void run_control(const std::string& id, ui::Window& window);
    void tick(ui::Window& window);
    void on_activation(bool active, ui::Window& window);
    void on_key(const ui::KeyDownEvent& key, ui::Window& window);
    // After a binding edit: waits for the resident's report of the save, if there was one.
    void await_registration(ui::Window& window);
    void stop_recording_notice(const char* zh, const char* en);
    ui::Element quick_actions(ui::Window& frame_window, const WidgetContext& widgets);
    settings::ChoiceEffects effects(ui::Window& window);

    SettingsViewServices services_;
    platform::NativeWindow native_;
    SettingsNavigation navigation_;
    settings::SettingsDraft draft_;
    // Before the hotkey page, which saves the quick actions' recorded hotkeys through it.
    QuickActionsList quick_actions_;
    QuickActionEditor quick_editor_;
    HotkeyPage hotkeys_;
    toolbar::ToolbarSettings toolbar_;
    SaveSettings save_;
    SaveFields save_fields_;
    ImageTranslationTab image_translation_;
    ServiceProfilesTab service_profiles_;
    CustomTargetRow custom_target_;
    TargetMenuView target_menu_;
    ServiceMenuView service_menu_;
    std::uint64_t shown_restores_ = 0;
    PositionProbes probes_;
    ui::FocusHandle recorder_focus_;
    ui::Task tick_;
    ui::Task registration_wait_;
    std::uint64_t awaited_stamp_ = 0;
    ui::Subscription activation_;
};

}  // namespace brivanta::settings_window
