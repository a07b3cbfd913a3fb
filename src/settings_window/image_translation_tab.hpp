#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "settings/immediate_choices.hpp"
#include "settings_window/image_translation_settings.hpp"
#include "settings_window/settings_widgets.hpp"
#include "toolbar/text_field.hpp"

// The image-translation rows of the Translation tab over their model: the row with the saved
// engine, the engine segments, the Baidu APP ID and masked API key inputs, the bar of unapplied
// changes, and the Restore defaults link.
namespace brivanta::settings_window {

class ImageTranslationTab {
public:
    ImageTranslationTab(settings::SettingsPlaces places, const settings::Settings& saved,
                        std::function<void()> notify_resident);

    ImageTranslationSettings& model() { return model_; }
    // True while either input holds an open input-method composition.
    bool composing() const;

    // `draft` is the view's working copy and status line; `page_composing` tells whether any input
    // of the tab is composing, which every action refuses; `changed` redraws after an action.
    std::vector<ui::Element> rows(ui::Window& window, settings::SettingsDraft& draft, const WidgetContext& widgets,
                                  std::function<bool()> page_composing, const ControlAction& changed);

private:
    void sync_inputs();

    ImageTranslationSettings model_;
    std::shared_ptr<toolbar::TextField> app_id_;
    std::shared_ptr<toolbar::TextField> api_key_;
    std::uint64_t shown_resets_ = 0;
    // Enter in either input applies; set while the tab is drawn.
    std::function<void()> submit_;
};

}  // namespace brivanta::settings_window
