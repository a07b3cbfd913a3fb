#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/tool.hpp"
#include "core/error.hpp"
#include "settings/stored_records.hpp"

// toolbar.json: which drawing tools the capture toolbar offers, in which order, and whether like
// tools fold into groups.
namespace brivanta::toolbar {

using annotation::Tool;

inline constexpr std::uint64_t kToolbarMaxBytes = 8192;

struct ToolbarConfig {
    std::vector<Tool> tools;
    bool grouped = true;
    friend bool operator==(const ToolbarConfig&, const ToolbarConfig&) = default;
};

// Exact, case-sensitive names of the tools Rectangle (2) to Lasso (23).
std::optional<Tool> parse_tool_name(std::string_view name);
std::string_view tool_name(Tool tool);
// Unknown names dropped, order kept.
std::vector<Tool> tools_from_names(const std::vector<std::string>& names);
// Only tools 2 to 23, each once (the first), order kept.
std::vector<Tool> normalize_toolbar_tools(const std::vector<Tool>& tools);

ToolbarConfig default_toolbar_config();
// Never fails: defaults on any problem (a read failure also leaves one notice).
ToolbarConfig load_toolbar_config(const std::filesystem::path& data_dir);

// Writes toolbar.json through the store (lock file, schema version), the tools cleaned and named.
core::Result<void> save_toolbar_config(const std::filesystem::path& data_dir, const ToolbarConfig& config);

// The stored names of the tools, in order; tools without one (Crop, Edit, SmartMosaic) are left out.
std::vector<std::string> toolbar_identifiers_from_tools(const std::vector<Tool>& tools);

// The older toolbar INI: an optional "version" before any header (anything but 1 gives the default
// toolbar), and in "[toolbar]" the comma-separated "tools" (each name trimmed, unknown ones
// skipped, then normalised) and "grouped" (false only for "0"). Keys of other sections, repeated
// keys and comments are skipped. Never fails.
settings::ToolbarFile import_legacy_toolbar_ini(std::string_view text);

}  // namespace brivanta::toolbar
