#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/environment.hpp"
#include "settings/immediate_choices.hpp"
#include "settings_window/service_profile_editor.hpp"
#include "settings_window/settings_widgets.hpp"
#include "toolbar/text_field.hpp"
#include "ui/executor.hpp"

// The Services part of the Translation tab over the editor's model: one row per configured chat
// service with its model, its uses and whether its key is saved, the inline editor under the open
// row (name, base URL, model, masked API key, the vision switch, Delete, Close and Save), the New
// service editor, and the privacy line under them.
namespace brivanta::settings_window {

class ServiceProfilesTab {
public:
    ServiceProfilesTab(settings::SettingsPlaces places, core::Environment environment);

    ServiceProfileEditor& model() { return model_; }
    // True while one of the editor's inputs holds an open input-method composition.
    bool composing() const;

    // `draft` is the view's working copy and status line; `page_composing` tells whether any
    // input of the tab is composing, which every action refuses; `changed` redraws.
    std::vector<ui::Element> sections(ui::Window& window, settings::SettingsDraft& draft, const WidgetContext& widgets,
                                      std::function<bool()> page_composing, const ControlAction& changed);

private:
    void sync_inputs();
    void read_inputs();
    // Asks the service for its models in the background when the trigger sends a request.
    void request_models(ui::Window& window, translate::ModelListTrigger trigger);
    ui::Element model_status(const WidgetContext& widgets, const ControlAction& refresh,
                             const std::function<ControlAction(std::string)>& pick);
    ui::Element editor(ui::Window& window, settings::SettingsDraft& draft, const WidgetContext& widgets,
                       const std::function<ControlAction(std::function<void(settings::SettingsDraft&)>)>& act);

    ServiceProfileEditor model_;
    core::Environment environment_;
    ui::Task models_task_;
    std::shared_ptr<toolbar::TextField> name_;
    std::shared_ptr<toolbar::TextField> endpoint_;
    std::shared_ptr<toolbar::TextField> model_name_;
    std::shared_ptr<toolbar::TextField> api_key_;
    std::uint64_t shown_loads_ = 0;
    // The base URL or key input held the focus when the tab was last drawn: leaving it asks for
    // the models of what was typed.
    bool source_focused_ = false;
    // Whether any input of the tab composes; set while the tab is drawn.
    std::function<bool()> page_composing_;
    // Enter in any input saves; set while the tab is drawn.
    std::function<void()> submit_;
};

}  // namespace brivanta::settings_window
