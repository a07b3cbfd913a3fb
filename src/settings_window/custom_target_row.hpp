#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "settings/immediate_choices.hpp"
#include "settings_window/settings_widgets.hpp"
#include "toolbar/text_field.hpp"

// The typed-language row of the Translation tab: a language the list does not offer, typed as a
// name or code and saved with Enter or Save. It opens from the Other language choice under the
// target row.
namespace brivanta::settings_window {

inline constexpr std::string_view kOtherTargetId = "settings-translation-target-other";

class CustomTargetRow {
public:
    CustomTargetRow(settings::SettingsPlaces places, std::function<settings::ChoiceEffects()> effects);

    bool is_open() const { return open_; }
    bool composing() const;
    // Shows the row with the stored typed language, if any, and focuses its input.
    void open(const settings::Settings& working, ui::Window& window);
    void close() { open_ = false; }

    // None while closed.
    std::optional<ui::Element> row(ui::Window& window, settings::SettingsDraft& draft, const WidgetContext& widgets,
                                   std::function<bool()> page_composing, const ControlAction& changed);

private:
    void save(settings::SettingsDraft& draft, bool composing);

    settings::SettingsPlaces places_;
    std::function<settings::ChoiceEffects()> effects_;
    std::shared_ptr<toolbar::TextField> input_;
    bool open_ = false;
    // Enter saves; set while the row is drawn.
    std::function<void()> submit_;
};

}  // namespace brivanta::settings_window
