#pragma once

#include <filesystem>
#include <functional>

#include "core/environment.hpp"
#include "core/error.hpp"
#include "core/store/json_file_store.hpp"
#include "settings/app_command.hpp"
#include "settings/settings_record.hpp"
#include "settings/stored_records.hpp"

// settings.json: defaults, the read rules of every key, loading with recovery, and saving with
// its guards, the conflict check and encrypted keys.
namespace brivanta::settings {

inline constexpr std::uint64_t kSettingsMaxBytes = 65536;

// The folders the settings depend on, found once by the program entry and passed to every load
// and save: nothing here reads the process environment.
struct SettingsPlaces {
    // Holds settings.json, its legacy settings.ini and the per-user key file of stored API keys.
    std::filesystem::path data_dir;
    // The quick-save folder of default settings (`default_quick_directory`).
    std::filesystem::path default_quick_directory;
};

// The places for `data_dir` with the default quick-save folder under the environment's HOME.
SettingsPlaces settings_places(const std::filesystem::path& data_dir,
                               const core::Environment& environment);

Settings default_settings(const SettingsPlaces& places);
// The stored form of the defaults without service profiles: the values of missing keys.
settings::SettingsFile default_settings_file(const SettingsPlaces& places);

// The store of settings.json in the places' data directory.
core::StoreFileSpec<settings::SettingsFile> settings_store_spec(const SettingsPlaces& places);

// Never fails: a failed read gives the defaults with `read_failed` set (and one notice).
Settings load_settings(const SettingsPlaces& places);
// Writes `settings` over the stored file: keys of newer versions stay.
core::Result<void> save_settings(const SettingsPlaces& places, const Settings& settings);
// A read-modify-write of the stored file under its lock: the stored record is read afresh, `change`
// edits its parsed form, and `store` copies what changed into the stored form, so every value
// another process stored in the meantime stays. Returns the record read back.
core::Result<Settings> update_stored_settings(const SettingsPlaces& places,
                                              const std::function<void(Settings&)>& change,
                                              const std::function<void(SettingsFile&, const Settings&)>& store);
// Stores one command's binding from `settings` into the current file, under the lock, leaving
// every other value as stored; returns the record read back.
core::Result<Settings> save_hotkey_settings(const SettingsPlaces& places, const Settings& settings,
                                            settings::AppCommand command);
core::Result<void> validate_settings(const Settings& settings);

// Stored keys are decrypted with the key file of the places' data directory.
Settings parse_settings_file(const settings::SettingsFile& file, const SettingsPlaces& places);
settings::SettingsFile settings_to_file(const Settings& settings);
Settings settings_with_ocr_profile(const Settings& settings, OcrProfile profile);

}  // namespace brivanta::settings
