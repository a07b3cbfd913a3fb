#include "settings_window/translation_page_actions.hpp"

#include <algorithm>

#include "settings/service_profiles.hpp"
#include "settings_window/settings_controls.hpp"
#include "translate/translation_service.hpp"

namespace brivanta::settings_window {
namespace {

constexpr int kTargetLanguages = 14;

int after_down(int n) { return n + 2 > kTargetLanguages ? kTargetMenuOther : n + 2; }

int next_highlight(std::optional<int> highlight, TargetMenuKey key) {
    using enum TargetMenuKey;
    if (!highlight) return key == up || key == left ? kTargetMenuOther : 0;
    const int n = *highlight;
    if (n == 0) return key == down || key == right ? 1 : 0;
    if (n == kTargetMenuOther) return key == up ? kTargetLanguages - 1 : kTargetMenuOther;
    const bool left_column = n % 2 == 1;
    switch (key) {
        case up: return std::max(0, n - 2);
        case down: return after_down(n);
        case left: return left_column ? n : n - 1;
        default: return left_column ? n + 1 : n;
    }
}

}  // namespace

std::optional<std::string> target_menu_code(int index) {
    if (index == 0) return std::string("auto");
    if (index >= 1 && index <= kTargetLanguages) return std::string(kTranslationTargets[index - 1]);
    return std::nullopt;
}

TargetMenuOutcome handle_target_menu_key(TargetMenu& menu, TargetMenuKey key) {
    using enum TargetMenuKey;
    if (key == escape) {
        menu.open = false;
        return {.consumed = true, .save = std::nullopt, .open_custom = false};
    }
    if (menu.highlight && (key == enter || key == space)) {
        if (*menu.highlight == kTargetMenuOther) return {.consumed = true, .save = std::nullopt, .open_custom = true};
        menu.open = false;
        menu.custom_open = false;
        return {.consumed = true, .save = target_menu_code(*menu.highlight), .open_custom = false};
    }
    if (key != up && key != down && key != left && key != right) return {};
    menu.highlight = next_highlight(menu.highlight, key);
    return {.consumed = true, .save = std::nullopt, .open_custom = false};
}

bool choose_feature_service(settings::SettingsDraft& draft, const settings::SettingsPlaces& places,
                            translate::ServiceKind kind, const std::string& id, const settings::ChoiceEffects& effects) {
    const bool saved = kind == translate::ServiceKind::translate
                           ? settings::store_translate_profile_choice(draft, places, id, effects)
                           : settings::store_formula_profile_choice(draft, places, id, effects);
    if (!saved) return false;
    const auto title = translate::service_kind_title(kind);
    if (const auto* profile = settings::find_service_profile(draft.working, id)) {
        const auto name = settings::service_profile_display_name(*profile);
        draft.status = core::BilingualText{"已保存：" + title.zh + "使用 " + name.zh + "，下次使用时生效。",
                                           "Saved: " + title.en + " uses " + name.en + " from the next use."};
    } else {
        draft.status = core::BilingualText{"已关闭" + title.zh + "。", title.en + " is off."};
    }
    return true;
}

bool save_translation_target(settings::SettingsDraft& draft, const settings::SettingsPlaces& places,
                             const std::string& value, const settings::ChoiceEffects& effects) {
    if (!settings::store_translation_target_choice(draft, places, value, effects)) return false;
    const auto choice = translate::parse_target_choice(draft.working.translate_target);
    if (std::holds_alternative<translate::AutoTarget>(choice)) {
        draft.status = core::BilingualText{"已保存：自动选择中英文，下次翻译生效。",
                                           "Saved: Auto (zh ⇄ en), used for the next translation."};
    } else {
        const auto label = translate::target_choice_label(choice);
        draft.status = core::BilingualText{"已保存：译成" + label.zh + "，下次翻译生效。",
                                           "Saved: translate into " + label.en + ", used for the next translation."};
    }
    return true;
}

bool save_custom_target(settings::SettingsDraft& draft, const settings::SettingsPlaces& places, std::string_view typed,
                        const settings::ChoiceEffects& effects) {
    const auto target = translate::normalize_typed_target(typed);
    if (!target) {
        draft.status = core::BilingualText{"请输入语言名称或代码。", "Enter a language name or code."};
        return false;
    }
    return save_translation_target(draft, places, *target, effects);
}

core::BilingualText feature_service_hint(const settings::Settings& working, translate::ServiceKind kind) {
    const bool text = kind == translate::ServiceKind::translate;
    const auto* profile = settings::find_service_profile(working, text ? working.translate_profile : working.formula_profile);
    if (!profile)
        return text ? core::BilingualText{"已关闭；OCR 结果不再显示翻译入口。", "Off; OCR results no longer offer translation."}
                    : core::BilingualText{"已关闭；表格识别在本机，不受影响。", "Off; local table recognition is unaffected."};
    if (!profile->api_key_encrypted.empty() && profile->api_key.empty())
        return {"API Key 无法解密，请在下方服务配置中重新填写。",
                "The API key cannot be decrypted. Enter it again under Services below."};
    if (translate::profile_requires_key(*profile) && profile->api_key.empty())
        return {"还没有填写 API Key，请在下方服务配置中填写。", "No API key yet. Enter it under Services below."};
    const auto model = translate::effective_model(*profile);
    return text ? core::BilingualText{model + " · 只发送所选文字。", model + " · Sends only the selected text."}
                : core::BilingualText{model + " · 只发送选区图片。", model + " · Sends only the selection image."};
}

std::string custom_target_text(const settings::Settings& working) {
    const auto choice = translate::parse_target_choice(working.translate_target);
    if (const auto* typed = std::get_if<std::string>(&choice)) return *typed;
    return {};
}

}  // namespace brivanta::settings_window
