#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/immediate_choices.hpp"
#include "translate/service_choices.hpp"

// The Translation tab's choices that store at once: each feature's service, the target language
// from its menu or typed, with the menu's keyboard. Each reads the settings file afresh, stores
// only its own field, tells the resident and says what was saved in the status line.
namespace brivanta::settings_window {

// The items of the target menu: 0 Auto, 1-14 the languages in table order (two columns, odd
// numbers on the left), 15 Other language.
inline constexpr int kTargetMenuOther = 15;

struct TargetMenu {
    std::optional<int> highlight;
    bool open = false;
    bool custom_open = false;
};

enum class TargetMenuKey : std::uint8_t { escape, enter, space, up, down, left, right, other };

// What a key press in the open target menu asks for.
struct TargetMenuOutcome {
    bool consumed = false;
    std::optional<std::string> save;  // a target to store: "auto" or a language code
    bool open_custom = false;
};
TargetMenuOutcome handle_target_menu_key(TargetMenu& menu, TargetMenuKey key);
// The code item `index` (1-14) stands for, "auto" for 0; none for Other language.
std::optional<std::string> target_menu_code(int index);

bool choose_feature_service(settings::SettingsDraft& draft, const settings::SettingsPlaces& places,
                            translate::ServiceKind kind, const std::string& id, const settings::ChoiceEffects& effects);
bool save_translation_target(settings::SettingsDraft& draft, const settings::SettingsPlaces& places,
                             const std::string& value, const settings::ChoiceEffects& effects);
// The text of the typed-language row as normalised; "Enter a language name or code." when
// nothing usable was typed.
bool save_custom_target(settings::SettingsDraft& draft, const settings::SettingsPlaces& places, std::string_view typed,
                        const settings::ChoiceEffects& effects);
// The hint under a feature's service row: off, a key that cannot be decrypted, a missing key, or
// the model and what the feature sends.
core::BilingualText feature_service_hint(const settings::Settings& working, translate::ServiceKind kind);

// What the typed-language input shows when the row opens: the stored typed language, else nothing.
std::string custom_target_text(const settings::Settings& working);

}  // namespace brivanta::settings_window
