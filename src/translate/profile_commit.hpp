#pragma once

#include <string>
#include <string_view>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "settings/settings_record.hpp"

// What the Translation settings page saves: a draft of one service profile or of the picture
// translation settings, checked and merged into the settings as they are in the file at save time,
// so that a key another window saved in the meantime is never overwritten unseen.
namespace brivanta::translate {

struct ServiceProfileDraft {
    std::string id;  // empty for a new service
    std::string name;
    std::string endpoint;
    std::string model;
    std::string key_input;
    std::string stored_key;  // the profile's key when the editor was opened
    bool vision = false;
};

struct ImageTranslateDraft {
    std::string engine;
    std::string app_id;
    std::string api_key;
};

ServiceProfileDraft draft_from_profile(const settings::ServiceProfile& profile);

// An HTTP or HTTPS base URL without credentials, query or fragment.
core::Result<void> check_service_base_url(std::string_view url);

struct CommittedProfile {
    settings::Settings settings;
    std::string id;
};
core::Result<CommittedProfile> commit_profile_draft(const ServiceProfileDraft& draft, const settings::Settings& stored);

core::Result<settings::Settings> commit_image_translation_draft(const ImageTranslateDraft& draft,
                                                                const settings::Settings& stored);
bool image_translation_draft_changed(const ImageTranslateDraft& draft, const settings::Settings& settings);

// Copies the translation fields of `source` into `working`.
void adopt_translation_settings(settings::Settings& working, const settings::Settings& source);

}  // namespace brivanta::translate
