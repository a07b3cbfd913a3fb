/*
 * Saves one setting at a time as soon as it is picked, then carries out what the choice sets off.
 * A pick goes through `update_stored_settings`, which rereads the stored record, changes it and
 * writes it back; only after that succeeds do the draft's working copy, its status line and the
 * callbacks follow. On failure the status carries the error and the function returns false.
 * Language and theme add their own effects after the shared store step, and a profile choice may
 * store the service list as well.
 */
#include "settings/immediate_choices.hpp"

namespace brivanta::settings {
namespace {

// An effect may be left unset; invoking an empty `std::function` would throw
// `std::bad_function_call`.
void call(const std::function<void()>& effect) {
    if (effect) effect();
}

void report_failure(SettingsDraft& draft, const core::Error& error) {
    // The working copy keeps its previous value; the status says why the save failed.
    draft.status = core::BilingualText{"设置保存失败：" + error.message().zh,
                                       "Saving the settings failed: " + error.message().en};
}

// Stores one field: the stored record gets `field` of the changed record and nothing else.
template <class Value, class FileValue>
bool store_choice(SettingsDraft& draft, const SettingsPlaces& places, Value Settings::*setting,
                  FileValue SettingsFile::*field, Value value, const ChoiceEffects& effects) {
    // The first callback changes the parsed settings; the second converts all of them to file form
    // but copies a single field, so the rest of the stored record keeps its text. `setting` and
    // `field` must therefore name the same preference in the two structs: a mismatched pair would
    // write another preference's value.
    const auto stored = update_stored_settings(
        places, [&](Settings& fresh) { fresh.*setting = value; },
        [&](SettingsFile& file, const Settings& fresh) { file.*field = settings_to_file(fresh).*field; });
    if (!stored) {
        report_failure(draft, stored.error());
        return false;
    }
    draft.working.*setting = value;
    draft.status = saved_for_new_sessions_text();
    // The resident program reloads from the file, so it is told only after the new value has been
    // written.
    call(effects.notify_resident);
    return true;
}

}  // namespace

bool apply_language_choice(SettingsDraft& draft, const SettingsPlaces& places, UiLanguage language,
                           const ChoiceEffects& effects) {
    if (!store_choice(draft, places, &Settings::language, &SettingsFile::language, language, effects))
        return false;
    // The language is resolved before the redraw; the other way round, the windows would be drawn
    // again with the previous texts. The message below replaces the general one left by
    // `store_choice`.
    resolve_ui_language(language, effects.language_environment);
    call(effects.redraw_all);
    draft.status = core::BilingualText{"语言已保存并立即应用。", "Language saved and applied."};
    return true;
}

bool apply_theme_choice(SettingsDraft& draft, const SettingsPlaces& places, Theme theme,
                        const ChoiceEffects& effects) {
    if (!store_choice(draft, places, &Settings::theme, &SettingsFile::theme, theme, effects))
        return false;
    call(effects.refresh_theme);
    draft.status = core::BilingualText{"主题已保存并立即应用。", "Theme saved and applied."};
    return true;
}

bool store_pin_zoom_anchor_choice(SettingsDraft& draft, const SettingsPlaces& places,
                                  PinZoomAnchor anchor, const ChoiceEffects& effects) {
    return store_choice(draft, places, &Settings::pin_zoom_anchor, &SettingsFile::pin_zoom_anchor,
                        anchor, effects);
}

bool store_pin_title_position_choice(SettingsDraft& draft, const SettingsPlaces& places,
                                     PinTitlePosition position, const ChoiceEffects& effects) {
    return store_choice(draft, places, &Settings::pin_title_position, &SettingsFile::pin_title_position,
                        position, effects);
}

bool store_ocr_profile_choice(SettingsDraft& draft, const SettingsPlaces& places, OcrProfile profile,
                              const ChoiceEffects& effects) {
    if (!store_choice(draft, places, &Settings::ocr_profile, &SettingsFile::ocr_profile, profile, effects))
        return false;
    // Anything but `tiny` reads as "Small", so a further profile would need a case of its own
    // here.
    const std::string name = profile == OcrProfile::tiny ? "Tiny" : "Small";
    draft.status = core::BilingualText{"OCR 模型已切换为 " + name + "，下一次识别时生效。",
                                       "OCR model set to " + name + " for the next recognition."};
    return true;
}

bool store_ocr_warmup_choice(SettingsDraft& draft, const SettingsPlaces& places, OcrWarmup warmup,
                             const ChoiceEffects& effects) {
    return store_choice(draft, places, &Settings::ocr_warmup, &SettingsFile::ocr_warmup, warmup, effects);
}

bool store_remote_display_choice(SettingsDraft& draft, const SettingsPlaces& places, RemoteDisplayMode mode,
                                 const ChoiceEffects& effects) {
    return store_choice(draft, places, &Settings::remote_display, &SettingsFile::remote_display, mode, effects);
}

namespace {

// The choice reads back only beside a stored profile list: a file without one takes the built-in
// services and their default choice, so the list as read now is stored with it.
bool store_profile_choice(SettingsDraft& draft, const SettingsPlaces& places, std::string Settings::*setting,
                          std::string SettingsFile::*field, const std::string& profile, const ChoiceEffects& effects) {
    // `store_choice` does not fit here because its callback copies one field only: the profile
    // list may have to go into the same write.
    const auto stored = update_stored_settings(
        places, [&](Settings& fresh) { fresh.*setting = profile; },
        [&](SettingsFile& file, const Settings& fresh) {
            const auto written = settings_to_file(fresh);
            file.*field = written.*field;
            // Fills the list only when the file has none; a stored list is not replaced by its
            // converted copy.
            if (!file.service_profiles) file.service_profiles = written.service_profiles;
        });
    if (!stored) {
        report_failure(draft, stored.error());
        return false;
    }
    draft.working.*setting = (*stored).*setting;
    draft.status = saved_for_new_sessions_text();
    call(effects.notify_resident);
    return true;
}

}  // namespace

bool store_translate_profile_choice(SettingsDraft& draft, const SettingsPlaces& places, const std::string& profile,
                                    const ChoiceEffects& effects) {
    return store_profile_choice(draft, places, &Settings::translate_profile, &SettingsFile::translate_profile, profile,
                                effects);
}

bool store_formula_profile_choice(SettingsDraft& draft, const SettingsPlaces& places, const std::string& profile,
                                  const ChoiceEffects& effects) {
    return store_profile_choice(draft, places, &Settings::formula_profile, &SettingsFile::formula_profile, profile,
                                effects);
}

bool store_translation_target_choice(SettingsDraft& draft, const SettingsPlaces& places, const std::string& target,
                                     const ChoiceEffects& effects) {
    return store_choice(draft, places, &Settings::translate_target, &SettingsFile::translate_target, target, effects);
}

// Flips the value read under the file lock, then copies the result back to the draft. If the draft
// shows off while the file already holds on, the file becomes off and the draft stays off.
bool toggle_stored_switch(SettingsDraft& draft, const SettingsPlaces& places, bool SettingsToggles::*member,
                          const ChoiceEffects& effects) {
    const auto stored = update_stored_settings(
        places, [&](Settings& fresh) { fresh.*member = !(fresh.*member); },
        [&](SettingsFile& file, const Settings& fresh) {
            // The switches sit in the `SettingsToggles` base that both structs share and need no
            // conversion to text, so the bool is copied directly instead of through
            // `settings_to_file`.
            static_cast<SettingsToggles&>(file).*member = fresh.*member;
        });
    if (!stored) {
        report_failure(draft, stored.error());
        return false;
    }
    draft.working.*member = (*stored).*member;
    draft.status = saved_for_new_sessions_text();
    call(effects.notify_resident);
    return true;
}

core::BilingualText saved_for_new_sessions_text() {
    return {"已保存。新的截图会话使用这些设置。", "Saved. New capture sessions use these settings."};
}

}  // namespace brivanta::settings
