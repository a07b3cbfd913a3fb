#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/data_directory.hpp"
#include "core/error.hpp"

namespace brivanta::platform {

using core::Result;

struct RuntimeDirInputs {
    std::optional<std::string> xdg_runtime_dir;  // XDG_RUNTIME_DIR
    std::optional<std::string> display;          // DISPLAY
    core::DataDirectoryInputs data;              // for the fallback below the data directory
};

// The inputs as the environment gives them; empty variables count as unset.
RuntimeDirInputs runtime_dir_inputs(const core::Environment& environment);

// The folder for per-display runtime objects (mutex lock files, sockets):
// `$XDG_RUNTIME_DIR/lumetra-<display>`, else `<data dir>/.runtime/lumetra-<display>`. Each X display
// has its own, so one user's sessions on two displays never share a mutex.
Result<std::filesystem::path> resolve_runtime_dir(const RuntimeDirInputs& inputs);

// Resolves and creates it (0700, owned by this user), with the data directory first when the
// folder lies below it.
Result<std::filesystem::path> ensure_runtime_dir(const RuntimeDirInputs& inputs);

// The display part of a DISPLAY value, safe as a file name: ":1.0" → "1", "host:12" → "host_12".
std::string display_key(std::string_view display);

}  // namespace brivanta::platform
