#pragma once

#include <filesystem>
#include <string_view>

#include "settings/preferences.hpp"
#include "settings/stored_records.hpp"

// The import of the settings.ini of earlier versions: "camelCaseKey=value" lines.
namespace brivanta::settings {

// Never fails: unreadable values fall back to the defaults of `places`, unknown lines are skipped.
// A Baidu key is stored encrypted like every other key, with the key file of the places' data
// directory (left out when it cannot be encrypted).
settings::SettingsFile import_legacy_settings_ini(std::string_view text,
                                                  const SettingsPlaces& places);

// After an import: the clear Baidu key is blanked in the settings.ini.bak backup, once the key is
// safely stored encrypted in settings.json.
void blank_imported_secrets(const std::filesystem::path& backup, const settings::Json& imported);

}  // namespace brivanta::settings
