#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/environment.hpp"
#include "core/error.hpp"

// Per-user autostart entries: XDG autostart desktop files (the stand-in for the Run key). An entry
// the user switched off in the session's startup list carries `Hidden=true`.
namespace brivanta::platform {

using core::Result;

struct AutostartEntry {
    std::string command;  // the Exec value, with the desktop file's string escapes undone
    bool hidden = false;  // the user's own "disabled" switch
};

// $XDG_CONFIG_HOME/autostart, else ~/.config/autostart (each only when absolute).
Result<std::filesystem::path> autostart_folder(const core::Environment& environment);

// `<folder>/<name lower-cased>.desktop`; none when there is no such file.
Result<std::optional<AutostartEntry>> read_autostart_entry(const std::filesystem::path& folder, std::string_view name);
// Writes (replacing) an entry that runs `command` at logon, switched on.
Result<void> write_autostart_entry(const std::filesystem::path& folder, std::string_view name, std::string_view command);
// Removes the entry; an absent entry counts as done.
Result<void> delete_autostart_entry(const std::filesystem::path& folder, std::string_view name);

}  // namespace brivanta::platform
