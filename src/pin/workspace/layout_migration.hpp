#pragma once

#include <filesystem>

#include "core/error.hpp"

namespace brivanta::pin {

// Moves the legacy flat layout (asset files "<pin id>-asset-<id>.png", lease files and the lock
// in the workspace root) into the current one: every record's legacy asset gets a current-layout
// name in `pins` (a hard link, or a copy that never replaces an existing file), the records are
// saved with the new names, and then the legacy files nobody holds are deleted. Runs under the
// workspace lock; does nothing when the root holds no legacy file.
core::Result<void> migrate_pin_workspace_layout(const std::filesystem::path& root);

}  // namespace brivanta::pin
