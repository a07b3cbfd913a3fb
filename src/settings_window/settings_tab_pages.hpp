#pragma once

#include <optional>

#include <vector>

#include <functional>
#include <string>

#include "settings/settings_record.hpp"
#include "settings_window/settings_widgets.hpp"

// The General, Capture and Pin tabs: rebuilt from the working copy every frame; every control
// stores its value at once through `run`, called with its element id.
namespace brivanta::settings_window {

struct ChoicePageInput {
    const settings::Settings& working;
    // The theme in force (the segment selected follows it, not the stored word).
    settings::Theme theme;
    const WidgetContext& widgets;
    std::function<void(const std::string& id, ui::Window&)> run;
};

ui::Element general_tab(const ChoicePageInput& input);
// `finish_row` opens the tab: the On finish row.
ui::Element capture_tab(const ChoicePageInput& input, ui::Element finish_row);
ui::Element pin_tab(const ChoicePageInput& input);
// What the Translation tab shows beside its own choices, each built by the part that owns it.
struct TranslationTabParts {
    // Each feature's service selector and, while open, its menu under the row.
    ui::Element translate_selector;
    std::optional<ui::Element> translate_menu;
    ui::Element formula_selector;
    std::optional<ui::Element> formula_menu;
    ui::Element target_selector;
    // Under the target row: the open target menu, then the typed-language row.
    std::optional<ui::Element> target_menu;
    std::optional<ui::Element> typed_target_row;
    // The end of the Features section: the image-translation rows.
    std::vector<ui::Element> image_rows;
    // After the Features section: the configured services and the privacy line.
    std::vector<ui::Element> service_sections;
};
ui::Element translation_tab(const ChoicePageInput& input, TranslationTabParts parts);

}  // namespace brivanta::settings_window
