#pragma once

#include <functional>
#include <string>

#include "settings/preferences.hpp"
#include "settings_window/settings_widgets.hpp"
#include "settings_window/translation_page_actions.hpp"

// The target-language selector of the Translation tab and the menu it opens under the target row:
// Auto, the languages in two columns and Other language, chosen with the pointer or the keyboard.
namespace brivanta::settings_window {

class TargetMenuView {
public:
    TargetMenu& state() { return menu_; }
    bool is_open() const { return menu_.open; }

    // `run` runs a Translation control by its element id, as a click on it would.
    using RunControl = std::function<void(const std::string& id, ui::Window&)>;
    // The selector; inert while text translation is off. `opened` runs when the menu opens, so
    // that the page closes its other menus.
    ui::Element selector(const settings::Settings& working, const WidgetContext& widgets, const ControlAction& opened,
                         const ControlAction& changed);
    // The open menu; it holds the keyboard while open.
    ui::Element menu(const settings::Settings& working, const WidgetContext& widgets, const RunControl& run);

private:
    TargetMenu menu_;
    ui::FocusHandle focus_;
};

}  // namespace brivanta::settings_window
