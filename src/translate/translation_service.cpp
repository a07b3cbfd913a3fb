/*
 * Turns the stored settings into the service one request uses, names the target language for the
 * prompt, and provides the key check and the one-time notice. Resolving copies the needed values
 * into a `TranslationService`, so later changes to the settings do not reach it. The notice runs
 * the key check itself and loads and saves the stored settings on its own.
 */
#include "translate/translation_service.hpp"

#include "core/ascii.hpp"
#include "ocr/graphemes.hpp"
#include "settings/service_profiles.hpp"
#include "settings/text_rules.hpp"
#include "settings/ui_language.hpp"
#include "translate/text_characters.hpp"

namespace brivanta::translate {

namespace {

bool is_kana_or_hangul(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3040 && c <= 0x30FF) ||
           (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xAC00 && c <= 0xD7AF);
}

bool is_han(char32_t c) {
    return (c >= 0x20000 && c <= 0x2FFFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}

// Precondition: `id` names a built-in preset, since the lookup's pointer is dereferenced at once.
const settings::ServicePreset& preset(std::string_view id) { return *settings::find_service_preset(id); }

}  // namespace

std::string effective_model(const settings::ServiceProfile& profile) {
    const std::string_view model = trim_white_space(profile.model);
    // The model is trimmed first, so white space alone also takes the preset's default. Without a
    // preset for the profile's id the result is empty.
    if (model.empty()) {
        if (const auto* found = settings::find_service_preset(profile.id))
            return std::string(found->default_model);
    }
    return std::string(model);
}

std::optional<TranslationService> resolve_service(const settings::Settings& settings, std::string_view id) {
    const auto* profile = settings::find_service_profile(settings, id);
    if (!profile) return std::nullopt;
    std::string_view endpoint = trim_white_space(profile->endpoint);
    if (endpoint.empty()) return std::nullopt;
    while (endpoint.ends_with('/')) endpoint.remove_suffix(1);
    return TranslationService{std::string(endpoint), effective_model(*profile),
                              std::string(trim_white_space(settings.translate_target)),
                              std::string(trim_white_space(profile->api_key))};
}

std::optional<TranslationService> resolve_translation_service(const settings::Settings& settings) {
    return resolve_service(settings, settings.translate_profile);
}

std::string resolve_target_language(std::string_view target, std::string_view source) {
    // A Han, kana or Hangul character weighs 2 and another letter 1. Two Han and four Latin
    // letters tie at 4 and give English; a fifth Latin letter turns it to Simplified Chinese. Han
    // must also be present, so a source without letters, at 0 against 0, gives Simplified Chinese.
    if (target.empty() || target == "auto") {
        std::size_t han = 0, other = 0;
        for (std::size_t at = 0; at < source.size();) {
            const auto c = ocr::code_point_at(source, at);
            at += c.length;
            if (is_kana_or_hangul(c.value)) other += 2;
            else if (is_han(c.value)) han += 2;
            else if (is_letter(c.value)) other += 1;
        }
        return han > 0 && han >= other ? "英语" : "简体中文";
    }
    if (const auto language = settings::find_translation_language(target))
        return std::string(language->chinese_name);
    return std::string(target);
}

core::Result<void> check_translation_key(const TranslationService& service) {
    // The key is tested trimmed, so white space alone counts as missing. Other endpoints may go
    // without a key.
    if (settings::is_deepseek_endpoint(service.endpoint) && trim_white_space(service.api_key).empty())
        return std::unexpected(core::Error::bad_input(
            {"请先在“设置 ▸ 翻译”填写 DeepSeek API Key", "Enter a DeepSeek API key in Settings ▸ Translation first"}));
    if (settings::has_control_character(service.api_key))
        return std::unexpected(core::Error::bad_input(
            {"API Key 不能包含换行或控制字符", "The API key cannot contain line breaks or control characters"}));
    return core::ok();
}

std::optional<core::BilingualText> translation_notice_text(const settings::SettingsPlaces& places,
                                                           const TranslationService& service) {
    const bool deepseek = settings::is_deepseek_endpoint(service.endpoint);
    if (!deepseek && !core::equals_ignoring_ascii_case(service.endpoint, preset("index").endpoint))
        return std::nullopt;
    // Comes before the flag is touched, so a key that fails the check does not use up the notice.
    if (!check_translation_key(service)) return std::nullopt;
    // Loaded afresh because the whole record is written back below, and an older copy would undo
    // changes saved since.
    auto stored = settings::load_settings(places);
    if (stored.translation_notice_shown) return std::nullopt;
    // One flag covers both built-in services. It is saved before the text is returned, so the
    // caller must show what it gets: once the save has worked, the next call returns none.
    stored.translation_notice_shown = true;
    // A failed save only means the notice comes again next time.
    (void)settings::save_settings(places, stored);
    if (deepseek)
        return core::BilingualText{
            "翻译会把所选文字发送到 DeepSeek，并按你的 API 账户计费；不发送图片和剪贴板。可在“设置 ▸ 翻译”更换或关闭服务。",
            "Translation sends the selected text to DeepSeek and uses your API account balance. Images and the "
            "clipboard are not sent. Change or disable it in Settings ▸ Translation."};
    return core::BilingualText{
        "翻译会把所选文字发送到哔哩哔哩 Index 翻译服务；不发送图片和剪贴板。可在“设置 ▸ 翻译”更换或关闭服务。",
        "Translation sends the selected text to bilibili Index Translate. Images and the clipboard are not "
        "sent. Change or disable it in Settings ▸ Translation."};
}

}  // namespace brivanta::translate
