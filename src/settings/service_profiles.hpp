#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "settings/preferences.hpp"
#include "settings/settings_record.hpp"
#include "settings/stored_records.hpp"

// The translation and formula-recognition services kept in the settings: the two built-in presets,
// always first, then the user's own profiles.
namespace brivanta::settings {

struct ServicePreset {
    std::string_view id;
    core::BilingualText display_name;
    std::string_view endpoint;
    std::string_view default_model;
    bool vision;
    bool deepseek_key_rules;
};

const std::vector<ServicePreset>& service_presets();
// Exactly "index" or "deepseek".
const ServicePreset* find_service_preset(std::string_view id);
ServiceProfile profile_from_preset(const ServicePreset& preset);
std::vector<ServiceProfile> default_service_profiles();

// True when the endpoint is a URL whose host is the DeepSeek preset's host (any case).
bool is_deepseek_endpoint(std::string_view endpoint);

// The stored profiles (or, when the file has none, its legacy single-service keys) into the final
// list and checked selections of `settings`; stored keys are decrypted with the key file in
// `data_dir`.
void read_service_profiles(const settings::SettingsFile& file, Settings& settings,
                           const std::filesystem::path& data_dir);

// The list as stored; built-in presets store an empty endpoint.
std::vector<settings::ServiceProfileFile> profiles_to_file(const std::vector<ServiceProfile>& profiles);

// Turns the older single-service keys into profiles and selections.
void migrate_legacy_translation(Settings& settings, const std::optional<std::string>& endpoint,
                                std::string_view model, const std::string& plain_key,
                                const std::string& encrypted_key);

const ServiceProfile* find_service_profile(const Settings& settings, std::string_view id);

// The display name of a profile: the preset's name for the built-in ones, else its own trimmed
// name, else "未命名服务" / "Unnamed service".
core::BilingualText service_profile_display_name(const ServiceProfile& profile);

// Deleting a profile from the settings window: loads the settings afresh, refuses a profile that a
// selection still uses (with the text naming the use), else removes it and saves. The result is
// the saved record, none when no such profile exists, or the refusal or save error.
core::Result<std::optional<Settings>> delete_service_profile(const SettingsPlaces& places,
                                                             std::string_view id);
void copy_service_selection(Settings& target, const Settings& source);

}  // namespace brivanta::settings
