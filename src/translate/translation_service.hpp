#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "settings/preferences.hpp"
#include "settings/settings_record.hpp"

// The chat service one request goes to, resolved from the settings and never changed afterwards,
// with the checks every request passes before anything is sent.
namespace brivanta::translate {

struct TranslationService {
    std::string endpoint;         // trimmed, without trailing "/"
    std::string model;
    std::string target_language;  // "" or "auto" for automatic, a code, or a free language name
    std::string api_key;          // plain, in memory only; may be empty
};

// The profile's trimmed model, or the built-in preset's when it names none.
std::string effective_model(const settings::ServiceProfile& profile);

// The service of the profile `id`; none without such a profile or with an empty endpoint.
std::optional<TranslationService> resolve_service(const settings::Settings& settings, std::string_view id);
// The service of `translate_profile`, which text, table and image translation use.
std::optional<TranslationService> resolve_translation_service(const settings::Settings& settings);

// The language name the prompt names: for an automatic target, English for Chinese text and
// Simplified Chinese for everything else; a listed code gives its Chinese name; any other text is
// taken as written.
std::string resolve_target_language(std::string_view target, std::string_view source);

// The DeepSeek service needs a key; no key may hold a control character.
core::Result<void> check_translation_key(const TranslationService& service);

// The one-time disclosure before the first translation through a built-in service; records in the
// settings that it was shown. None for other services, a failing key or once shown.
std::optional<core::BilingualText> translation_notice_text(const settings::SettingsPlaces& places,
                                                           const TranslationService& service);

}  // namespace brivanta::translate
