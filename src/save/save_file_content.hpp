#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "save/save_options.hpp"
#include "settings/stored_records.hpp"

// What save.json holds once read: the rules and the recently used folders, each stored value
// taken only when it is valid. Shared by the store and the legacy import.
namespace brivanta::save {

inline constexpr std::size_t kMaxRecentFolders = 12;

struct SaveFileContent {
    SaveRules rules;
    // Most recent first, at most `kMaxRecentFolders`.
    std::vector<std::filesystem::path> recent_folders;
    friend bool operator==(const SaveFileContent&, const SaveFileContent&) = default;
};

// Whether two folders are one entry of the recent list: compared as text (ill-formed sequences
// replaced) without trailing separators, "/" and "\" alike, after full Unicode lower-casing.
bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b);

// Adds `folder` to `folders` unless one already there is the same folder; false when skipped.
bool add_distinct_folder(std::vector<std::filesystem::path>& folders, const std::filesystem::path& folder);

// The stored record read as content over `defaults`: each value replaces its default only when
// valid; a template that does not test-render becomes the default template. None: the defaults.
SaveFileContent normalize_save_file(const std::optional<settings::SaveFile>& stored, const SaveRules& defaults);

// The stored form: format and compression by name, at most the first 12 folders.
settings::SaveFile stored_save_file(const SaveFileContent& content);

}  // namespace brivanta::save
