#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/immediate_choices.hpp"

// The controls of the General, Capture and Pin tabs that store their value the moment they are
// clicked, found by element id: each re-reads settings.json under its lock and stores only its own
// field, so what another process stored meanwhile stays.
namespace brivanta::settings_window {

// The target languages the Translation tab offers after Auto, in table order.
inline constexpr std::string_view kTranslationTargets[] = {"zh-CN", "en", "ja", "ko", "zh-TW", "fr", "de",
                                                           "es",    "ru", "pt", "it", "vi", "th",    "id"};
// "settings-translation-target-" + the code in ASCII lower case ("auto" for Auto).
std::string translation_target_id(std::string_view code);
// "settings-translation-translate-option-" + the profile id ("off" for none).
std::string translate_service_id(std::string_view profile);
// "settings-translation-formula-option-" + the profile id ("off" for none).
std::string formula_service_id(std::string_view profile);

// Runs the control `id` names: none when the id is no such control, otherwise whether it saved.
std::optional<bool> run_settings_control(settings::SettingsDraft& draft, const settings::SettingsPlaces& places,
                                         std::string_view id, const settings::ChoiceEffects& effects);

// Whether the control `id` names is the one selected in the working copy (switches: on).
std::optional<bool> settings_control_selected(const settings::Settings& working, std::string_view id);

}  // namespace brivanta::settings_window
