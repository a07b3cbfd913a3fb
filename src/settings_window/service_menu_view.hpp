#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "settings/preferences.hpp"
#include "settings_window/settings_widgets.hpp"
#include "translate/service_choices.hpp"

// The service selector of each feature on the Translation tab and the menu it opens under its row:
// every profile the feature can use, with its model, then Off.
namespace brivanta::settings_window {

class ServiceMenuView {
public:
    // The feature whose menu is open, if any.
    const std::optional<translate::ServiceKind>& open() const { return open_; }
    void close() { open_.reset(); }

    using RunControl = std::function<void(const std::string& id, ui::Window&)>;
    // `opened` runs when a menu opens, so that the page closes its other menus.
    ui::Element selector(const settings::Settings& working, translate::ServiceKind kind, const WidgetContext& widgets,
                         const ControlAction& opened, const ControlAction& changed);
    ui::Element menu(const settings::Settings& working, translate::ServiceKind kind, const WidgetContext& widgets,
                     const RunControl& run);

private:
    std::optional<translate::ServiceKind> open_;
};

}  // namespace brivanta::settings_window
