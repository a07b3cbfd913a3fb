#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/bilingual_text.hpp"
#include "settings/settings_record.hpp"
#include "settings/ui_language.hpp"

// What the Translation settings read off the service profiles and the target language: which
// profile needs a key or takes images, what a feature's service menu offers, and the three forms
// of the target language. Pure functions over values.
namespace brivanta::translate {

enum class ServiceKind : std::uint8_t { translate = 0, formula = 1 };

core::BilingualText service_kind_title(ServiceKind kind);

bool profile_requires_key(const settings::ServiceProfile& profile);
bool profile_vision(const settings::ServiceProfile& profile);
// False only for a built-in service that needs no key.
bool profile_needs_setup(const settings::ServiceProfile& profile);
// A new key (the empty one included): the stored text is cleared so the next save encrypts it.
void set_profile_api_key(settings::ServiceProfile& profile, std::string key);

struct ServiceOption {
    std::string id;
    core::BilingualText name;
    std::string model;
};
// The profiles a feature's menu offers, in list order; formula recognition only those that take
// images.
std::vector<ServiceOption> collect_service_options(const settings::Settings& settings, ServiceKind kind);
// "翻译" / "公式" for the features that use the profile.
std::vector<core::BilingualText> profile_usage_labels(const settings::Settings& settings,
                                                      const settings::ServiceProfile& profile);

struct AutoTarget {};
using TargetLanguageChoice = std::variant<AutoTarget, settings::TranslationLanguage, std::string>;

TargetLanguageChoice parse_target_choice(std::string_view text);
core::BilingualText target_choice_label(const TargetLanguageChoice& choice);
// The text a typed target language is stored as; none when nothing usable was typed.
std::optional<std::string> normalize_typed_target(std::string_view typed);
// "baidu", "local" or "auto".
std::string normalize_image_engine(std::string_view engine);

}  // namespace brivanta::translate
