#pragma once

#include <functional>
#include <optional>

#include "core/bilingual_text.hpp"
#include "settings/preferences.hpp"

// The three choices of the settings window that take effect the moment they are picked, without
// its Save button: interface language, theme and pin zoom anchor. Only the chosen value is
// stored (read-modify-write of the stored file under its lock) and set in the window's working
// copy, so the user's other unsaved edits stay in the window and nothing else is written.
namespace brivanta::settings {

// The settings window's working copy and its status line.
struct SettingsDraft {
    Settings working;
    std::optional<core::BilingualText> status;
};

// What a stored choice sets off beyond the file: the resident program reloads the settings; the
// language is applied and every window redraws; the theme is recomputed.
struct ChoiceEffects {
    // What the language is resolved against (a "system" choice follows the locale).
    LanguageEnvironment language_environment;
    std::function<void()> notify_resident;
    std::function<void()> redraw_all;
    std::function<void()> refresh_theme;
};

bool apply_language_choice(SettingsDraft& draft, const SettingsPlaces& places, UiLanguage language,
                           const ChoiceEffects& effects);
bool apply_theme_choice(SettingsDraft& draft, const SettingsPlaces& places, Theme theme,
                        const ChoiceEffects& effects);
bool store_pin_zoom_anchor_choice(SettingsDraft& draft, const SettingsPlaces& places,
                                  PinZoomAnchor anchor, const ChoiceEffects& effects);

}  // namespace brivanta::settings
