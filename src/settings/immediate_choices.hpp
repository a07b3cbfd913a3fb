#pragma once

#include <functional>
#include <optional>

#include "core/bilingual_text.hpp"
#include "settings/preferences.hpp"

// The choices of the settings window that take effect the moment they are picked, without an
// Apply step: interface language, theme, the switches, the text-recognition model and preloading,
// the remote display mode, the pin's zoom anchor and title position, and the translation service
// and target language. Only the chosen value is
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
bool store_pin_title_position_choice(SettingsDraft& draft, const SettingsPlaces& places,
                                     PinTitlePosition position, const ChoiceEffects& effects);
bool store_ocr_profile_choice(SettingsDraft& draft, const SettingsPlaces& places, OcrProfile profile,
                              const ChoiceEffects& effects);
bool store_ocr_warmup_choice(SettingsDraft& draft, const SettingsPlaces& places, OcrWarmup warmup,
                             const ChoiceEffects& effects);
bool store_remote_display_choice(SettingsDraft& draft, const SettingsPlaces& places, RemoteDisplayMode mode,
                                 const ChoiceEffects& effects);
// The chat service of text translation (a profile id; empty is off) and the target language code
// ("auto" or a table code).
bool store_translate_profile_choice(SettingsDraft& draft, const SettingsPlaces& places, const std::string& profile,
                                    const ChoiceEffects& effects);
// The chat service of formula recognition (a profile id; empty is off).
bool store_formula_profile_choice(SettingsDraft& draft, const SettingsPlaces& places, const std::string& profile,
                                  const ChoiceEffects& effects);
bool store_translation_target_choice(SettingsDraft& draft, const SettingsPlaces& places, const std::string& target,
                                     const ChoiceEffects& effects);
// Inverts one switch as stored now, whatever the working copy holds.
bool toggle_stored_switch(SettingsDraft& draft, const SettingsPlaces& places, bool SettingsToggles::*member,
                          const ChoiceEffects& effects);

// The status of a stored choice that has no message of its own.
core::BilingualText saved_for_new_sessions_text();

}  // namespace brivanta::settings
