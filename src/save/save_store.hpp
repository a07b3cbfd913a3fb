#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/error.hpp"
#include "save/save_file_content.hpp"
#include "save/save_options.hpp"
#include "settings/preferences.hpp"

// save.json in the data directory: the save rules and the recently used folders. Several GUI
// processes read and write it; every change is a read-modify-write under the store's lock file
// ("save.ini.lock") that merges this window's own changes field by field into what the file holds
// then, so a value another process stored meanwhile survives unless this window changed it too.
namespace brivanta::save {

inline constexpr std::uint64_t kSaveFileMaxBytes = 65536;

// The rules a window loaded and edits, with the baseline its edits are measured against.
struct LoadedSaveFile {
    SaveRules rules;
    std::vector<std::filesystem::path> recent_folders;
    // The rules as last read from or written to the file.
    SaveRules baseline;
    // Reading failed: the defaults are in use and storing is refused until the file is loaded again.
    bool read_failed = false;
};

// The rules a save panel asks to remember, with the baseline they were edited from.
struct RememberedRules {
    SaveRules rules;
    SaveRules baseline;
};

std::filesystem::path save_file_path(const std::filesystem::path& data_dir);

// Never fails: a read error gives the defaults with `read_failed` set and a recovery notice. A
// damaged file is set aside (with its notice) and a pending legacy save.ini imported, under the lock.
LoadedSaveFile load_save_file(const settings::SettingsPlaces& places);

// Writes the rules the window changed (fields equal to the baseline keep the file's value) and
// makes them the baseline. Nothing is written when nothing changed.
core::Result<void> store_save_file(const settings::SettingsPlaces& places, LoadedSaveFile& state);

// Puts `folder` first among the recent folders (once, at most 12 kept). With remembered rules,
// the fields they change against their baseline are stored too, merged as `store_save_file` does.
core::Result<void> record_recent_folder(const settings::SettingsPlaces& places, const std::filesystem::path& folder,
                                        const std::optional<RememberedRules>& remembered);

// Copies into `file` each field of `mine` that differs from `baseline`.
void merge_changed_rules(SaveRules& file, const SaveRules& mine, const SaveRules& baseline);

}  // namespace brivanta::save
