#include "settings/immediate_choices.hpp"

namespace brivanta::settings {
namespace {

void call(const std::function<void()>& effect) {
    if (effect) effect();
}

// Stores one field: the stored record gets `field` of the changed record and nothing else.
template <class Value, class FileValue>
bool store_choice(SettingsDraft& draft, const SettingsPlaces& places, Value Settings::*setting,
                  FileValue SettingsFile::*field, Value value, const ChoiceEffects& effects) {
    const auto stored = update_stored_settings(
        places, [&](Settings& fresh) { fresh.*setting = value; },
        [&](SettingsFile& file, const Settings& fresh) { file.*field = settings_to_file(fresh).*field; });
    if (!stored) {
        // The working copy keeps its previous value; the status says why the save failed.
        draft.status = core::BilingualText{"设置保存失败：" + stored.error().message().zh,
                                           "Saving the settings failed: " + stored.error().message().en};
        return false;
    }
    draft.working.*setting = value;
    call(effects.notify_resident);
    return true;
}

}  // namespace

bool apply_language_choice(SettingsDraft& draft, const SettingsPlaces& places, UiLanguage language,
                           const ChoiceEffects& effects) {
    if (!store_choice(draft, places, &Settings::language, &SettingsFile::language, language, effects))
        return false;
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

}  // namespace brivanta::settings
