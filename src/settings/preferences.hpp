#pragma once

#include <filesystem>

#include "core/error.hpp"
#include "core/store/json_file_store.hpp"
#include "settings/app_command.hpp"
#include "settings/settings_record.hpp"
#include "settings/stored_records.hpp"

// settings.json: defaults, the read rules of every key, loading with recovery, and saving with
// its guards, the conflict check and encrypted keys.
namespace brivanta::settings {

inline constexpr std::uint64_t kSettingsMaxBytes = 65536;

Settings default_settings();
// The stored form of the defaults without service profiles: the values of missing keys.
settings::SettingsFile default_settings_file();

// The store of settings.json in `data_dir`.
core::StoreFileSpec<settings::SettingsFile> settings_store_spec(const std::filesystem::path& data_dir);

// Never fails: a failed read gives the defaults with `read_failed` set (and one notice).
Settings load_settings(const std::filesystem::path& data_dir);
// Writes `settings` over the stored file: keys of newer versions stay.
core::Result<void> save_settings(const std::filesystem::path& data_dir, const Settings& settings);
// Stores one command's binding from `settings` into the current file, under the lock, leaving
// every other value as stored; returns the record read back.
core::Result<Settings> save_hotkey_settings(const std::filesystem::path& data_dir, const Settings& settings,
                                            settings::AppCommand command);
core::Result<void> validate_settings(const Settings& settings);

Settings parse_settings_file(const settings::SettingsFile& file);
settings::SettingsFile settings_to_file(const Settings& settings);
Settings settings_with_ocr_profile(const Settings& settings, OcrProfile profile);

}  // namespace brivanta::settings
