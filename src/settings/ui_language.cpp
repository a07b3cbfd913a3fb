#include "settings/ui_language.hpp"

#include <array>

#include "core/data_directory.hpp"
#include "settings/preferences.hpp"
#include "settings/text_rules.hpp"
#include "core/ascii.hpp"

namespace brivanta::settings {
namespace {

// POSIX precedence: the first non-empty of LC_ALL, LC_MESSAGES and LANG names the message locale.
bool locale_is_chinese(const LanguageEnvironment& environment) {
    for (const auto* value : {&environment.lc_all, &environment.lc_messages, &environment.lang}) {
        if (*value && !(*value)->empty()) return (*value)->starts_with("zh");
    }
    return false;
}

constexpr std::array<TranslationLanguage, 14> kTranslationLanguages{{
    {"zh-CN", "简体中文", "简体中文", "Simplified Chinese"},
    {"en", "English", "英语", "English"},
    {"ja", "日本語", "日语", "Japanese"},
    {"ko", "한국어", "韩语", "Korean"},
    {"zh-TW", "繁體中文", "繁体中文", "Traditional Chinese"},
    {"fr", "Français", "法语", "French"},
    {"de", "Deutsch", "德语", "German"},
    {"es", "Español", "西班牙语", "Spanish"},
    {"ru", "Русский", "俄语", "Russian"},
    {"pt", "Português", "葡萄牙语", "Portuguese"},
    {"it", "Italiano", "意大利语", "Italian"},
    {"vi", "Tiếng Việt", "越南语", "Vietnamese"},
    {"th", "ไทย", "泰语", "Thai"},
    {"id", "Indonesia", "印尼语", "Indonesian"},
}};

}  // namespace

UiLanguage parse_language_name(std::string_view text) {
    const std::string name = core::ascii_lower(settings::trim_unicode(text));
    if (name == "zh" || name == "zh-cn" || name == "chinese") return UiLanguage::chinese;
    if (name == "en" || name == "en-us" || name == "english") return UiLanguage::english;
    return UiLanguage::system;
}

LanguageEnvironment language_environment(const core::Environment& environment) {
    return {environment.language, environment.lc_all, environment.lc_messages, environment.lang};
}

UiLanguage resolve_language(UiLanguage choice, const LanguageEnvironment& environment) {
    bool follow_system = false;
    bool decided = false;
    UiLanguage result = UiLanguage::system;
    if (environment.override_value && settings::is_valid_utf8(*environment.override_value)) {
        const UiLanguage named = parse_language_name(*environment.override_value);
        if (named != UiLanguage::system) {
            result = named;
            decided = true;
        } else if (core::ascii_lower(settings::trim_unicode(*environment.override_value)) ==
                   "system") {
            follow_system = true;
            decided = true;
        }
    }
    if (!decided) {
        if (choice == UiLanguage::chinese) return UiLanguage::chinese;
        if (choice != UiLanguage::system) return UiLanguage::english;
        follow_system = true;
    }
    if (follow_system)
        result = locale_is_chinese(environment) ? UiLanguage::chinese : UiLanguage::english;
    return result;
}

bool resolve_ui_language(UiLanguage choice, const LanguageEnvironment& environment) {
    const UiLanguage resolved = resolve_language(choice, environment);
    const auto value = static_cast<std::uint8_t>(resolved);
    return detail::process_language.exchange(value, std::memory_order_relaxed) != value;
}

bool resolve_ui_language_at_start(const core::Environment& environment) {
    const auto data_dir = core::resolve_data_dir(core::data_directory_inputs(environment));
    const UiLanguage choice = data_dir
                                  ? load_settings(settings_places(*data_dir, environment)).language
                                  : Settings{}.language;
    return resolve_ui_language(choice, language_environment(environment));
}

std::optional<TranslationLanguage> find_translation_language(std::string_view code) {
    std::string key = core::ascii_lower(settings::trim_unicode(code));
    if (key == "zh" || key == "zh-hans") key = "zh-cn";
    else if (key == "zh-hant" || key == "zh-hk") key = "zh-tw";
    else if (key == "en-us" || key == "en-gb") key = "en";
    for (const auto& entry : kTranslationLanguages) {
        if (core::ascii_lower(entry.code) == key) return entry;
    }
    return std::nullopt;
}

}  // namespace brivanta::settings
