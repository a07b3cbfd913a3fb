#include "settings_window/image_translation_settings.hpp"

#include "settings_window/ime_guard.hpp"
#include "translate/service_choices.hpp"

namespace brivanta::settings_window {

ImageTranslationSettings::ImageTranslationSettings(settings::SettingsPlaces places, const settings::Settings& saved,
                                                   std::function<void()> notify_resident)
    : places_(std::move(places)), notify_resident_(std::move(notify_resident)) {
    reset_from(saved);
}

void ImageTranslationSettings::reset_from(const settings::Settings& stored) {
    engine_draft_ = stored.image_translate_engine;
    app_id_ = stored.baidu_app_id;
    api_key_ = stored.baidu_api_key;
    ++resets_;
}

void ImageTranslationSettings::choose_engine(std::string_view engine, settings::SettingsDraft& draft) {
    engine_draft_ = std::string(engine);
    draft.status.reset();
}

bool ImageTranslationSettings::changed(const settings::Settings& working) const {
    return translate::image_translation_draft_changed(draft(), working);
}

bool ImageTranslationSettings::details_shown(const settings::Settings& working) const {
    return details_open_ || changed(working);
}

void ImageTranslationSettings::apply(settings::SettingsDraft& draft, bool composing) {
    if (composing) {
        draft.status = ime_guard_text();
        return;
    }
    const auto refused = [&draft](const core::Error& error) {
        draft.status = core::BilingualText{"翻译设置未保存：" + error.message().zh,
                                           "Translation settings not saved: " + error.message().en};
    };
    auto committed = translate::commit_image_translation_draft(this->draft(), settings::load_settings(places_));
    if (!committed) return refused(committed.error());
    if (auto saved = settings::save_settings(places_, *committed); !saved) return refused(saved.error());
    reset_from(*committed);
    draft.working = std::move(*committed);
    draft.status = core::BilingualText{"图片翻译设置已保存，下次翻译生效。",
                                       "Image translation settings saved for the next translation."};
}

void ImageTranslationSettings::revert(settings::SettingsDraft& draft, bool composing) {
    if (composing) {
        draft.status = ime_guard_text();
        return;
    }
    const auto stored = settings::load_settings(places_);
    reset_from(stored);
    translate::adopt_translation_settings(draft.working, stored);
    draft.status.reset();
}

void ImageTranslationSettings::restore_defaults(settings::SettingsDraft& draft, bool composing) {
    if (composing) {
        draft.status = ime_guard_text();
        return;
    }
    const auto defaults = settings::default_settings(places_);
    // Only the four choices go back: the service profiles with their keys and the Baidu
    // credentials stay as stored, and so does every field another window stored meanwhile.
    const auto stored = settings::update_stored_settings(
        places_,
        [&defaults](settings::Settings& fresh) {
            fresh.translate_profile = defaults.translate_profile;
            fresh.formula_profile = defaults.formula_profile;
            fresh.translate_target = defaults.translate_target;
            fresh.image_translate_engine = defaults.image_translate_engine;
        },
        [](settings::SettingsFile& file, const settings::Settings& fresh) {
            const auto written = settings::settings_to_file(fresh);
            file.translate_profile = written.translate_profile;
            file.formula_profile = written.formula_profile;
            file.translate_target = written.translate_target;
            file.image_translate_engine = written.image_translate_engine;
        });
    if (!stored) {
        draft.status = core::BilingualText{"设置保存失败：" + stored.error().message().zh,
                                           "Saving the settings failed: " + stored.error().message().en};
        return;
    }
    draft.working = *stored;
    reset_from(*stored);
    ++restores_;
    if (notify_resident_) notify_resident_();
    draft.status = core::BilingualText{"已恢复默认：翻译用 Index，公式用 DeepSeek，译成自动；服务配置与 Key 保留。",
                                       "Defaults restored: Index for translation, DeepSeek for formulas, target Auto. "
                                       "Services and keys are kept."};
}

}  // namespace brivanta::settings_window
