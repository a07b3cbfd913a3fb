/*
 * Answers questions about service profiles and carries a target language between its typed,
 * stored, parsed and displayed forms. For a profile whose id matches a built-in preset, the
 * preset's flags win over the profile's own fields. Typed text passes through
 * `normalize_typed_target` before it is stored, `parse_target_choice` reads such text into one of
 * three alternatives, and `target_choice_label` turns that choice into a label.
 */
#include "translate/service_choices.hpp"

#include "core/ascii.hpp"
#include "ocr/graphemes.hpp"
#include "settings/service_profiles.hpp"
#include "translate/text_characters.hpp"
#include "translate/translation_service.hpp"

namespace brivanta::translate {

namespace {

// Covers C0, DEL and C1, so tabs and line breaks count as controls too.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The 14 listed target languages, in list order.
std::vector<settings::TranslationLanguage> listed_languages() {
    std::vector<settings::TranslationLanguage> languages;
    // Each code must be known to `find_translation_language`, because the result is dereferenced
    // without a check.
    for (const char* code : {"zh-CN", "en", "ja", "ko", "zh-TW", "fr", "de", "es", "ru", "pt", "it", "vi", "th", "id"})
        languages.push_back(*settings::find_translation_language(code));
    return languages;
}

}  // namespace

core::BilingualText service_kind_title(ServiceKind kind) {
    return kind == ServiceKind::translate ? core::BilingualText{"文字翻译", "Text translation"}
                                          : core::BilingualText{"公式识别", "Formula recognition"};
}

// A preset decides by its flag alone and its endpoint is not looked at; any other profile is
// judged by its endpoint.
bool profile_requires_key(const settings::ServiceProfile& profile) {
    if (const auto* preset = settings::find_service_preset(profile.id)) return preset->deepseek_key_rules;
    return settings::is_deepseek_endpoint(profile.endpoint);
}

bool profile_vision(const settings::ServiceProfile& profile) {
    if (const auto* preset = settings::find_service_preset(profile.id)) return preset->vision;
    return profile.vision;
}

bool profile_needs_setup(const settings::ServiceProfile& profile) {
    if (const auto* preset = settings::find_service_preset(profile.id)) return preset->deepseek_key_rules;
    // A profile without a preset needs setup even where `profile_requires_key` is false for its
    // endpoint.
    return true;
}

void set_profile_api_key(settings::ServiceProfile& profile, std::string key) {
    profile.api_key = std::move(key);
    profile.api_key_encrypted.clear();
}

std::vector<ServiceOption> collect_service_options(const settings::Settings& settings, ServiceKind kind) {
    std::vector<ServiceOption> options;
    for (const auto& profile : settings.service_profiles) {
        if (kind == ServiceKind::formula && !profile_vision(profile)) continue;
        options.push_back({profile.id, settings::service_profile_display_name(profile), effective_model(profile)});
    }
    return options;
}

std::vector<core::BilingualText> profile_usage_labels(const settings::Settings& settings,
                                                      const settings::ServiceProfile& profile) {
    std::vector<core::BilingualText> labels;
    // One profile can serve both features and then gets both labels, translation first; an unused
    // profile gets an empty list.
    if (settings.translate_profile == profile.id) labels.push_back({"翻译", "Translation"});
    if (settings.formula_profile == profile.id) labels.push_back({"公式", "Formulas"});
    return labels;
}

TargetLanguageChoice parse_target_choice(std::string_view text) {
    const std::string_view trimmed = trim_white_space(text);
    // Blank text and "auto" in any ASCII case, such as " AUTO ", both mean the automatic target.
    if (trimmed.empty() || core::equals_ignoring_ascii_case(trimmed, "auto")) return AutoTarget{};
    if (const auto language = settings::find_translation_language(trimmed)) return *language;
    // Text that matches no known language is kept as a free-form target, trimmed.
    return std::string(trimmed);
}

core::BilingualText target_choice_label(const TargetLanguageChoice& choice) {
    if (std::holds_alternative<AutoTarget>(choice)) return {"自动", "Auto"};
    if (const auto* language = std::get_if<settings::TranslationLanguage>(&choice))
        return {std::string(language->chinese_name), std::string(language->english_name)};
    return core::BilingualText::untranslated(std::get<std::string>(choice));
}

std::optional<std::string> normalize_typed_target(std::string_view typed) {
    std::string cleaned;
    for (std::size_t at = 0; at < typed.size();) {
        const auto c = ocr::code_point_at(typed, at);
        // Controls are dropped, not replaced by a space, so "a", tab, "b" becomes "ab". This runs
        // before trimming, so white space that stood behind a control at either end is trimmed as
        // well.
        if (!is_control(c.value)) cleaned.append(typed.substr(at, c.length));
        at += c.length;
    }
    const std::string text(trim_white_space(cleaned));
    if (text.empty()) return std::nullopt;
    // "自动" must be stored as "auto", since `parse_target_choice` recognises only the latter as
    // automatic.
    if (core::equals_ignoring_ascii_case(text, "auto") || text == "自动") return "auto";
    if (const auto language = settings::find_translation_language(text)) return std::string(language->code);
    // The lookup above failed, so the text is compared with the three names of each listed
    // language and a match is stored as its code. Case is ignored for ASCII letters only; accented
    // letters must match exactly.
    for (const auto& language : listed_languages()) {
        for (const auto name : {language.native_name, language.chinese_name, language.english_name}) {
            if (core::equals_ignoring_ascii_case(text, name)) return std::string(language.code);
        }
    }
    return text;
}

std::string normalize_image_engine(std::string_view engine) {
    const std::string_view trimmed = trim_white_space(engine);
    // The comparison is case-sensitive: " local " gives "local", but "Local" falls back to "auto".
    return trimmed == "baidu" || trimmed == "local" ? std::string(trimmed) : "auto";
}

}  // namespace brivanta::translate
