#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "settings/stored_records.hpp"

// The merging save of tool-presets.json. Capture processes may run side by side, each remembering
// the styles of the tools it used, so a save re-reads the file under the store's lock and touches
// only the entries of the tools this view changed.
namespace brivanta::settings {

inline constexpr std::uint64_t kToolPresetsMaxBytes = 65536;

// The changed tools by stored name: the entry to store (the tree of the tool's record), or none
// to remove the tool's entry (a tool back at its built-in style keeps no entry).
using ToolPresetChanges = std::map<std::string, std::optional<Json>>;

// True when the file was written. No changes: false without touching the disk. A missing or
// damaged file counts as empty; when the merge leaves the file as it was nothing is written. A
// lock, read or write error is returned.
core::Result<bool> save_tool_presets(const std::filesystem::path& data_dir, const ToolPresetChanges& changes);

}  // namespace brivanta::settings
