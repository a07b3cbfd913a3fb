#pragma once

#include <filesystem>

#include "core/error.hpp"
#include "pin/workspace/pin_workspace.hpp"

namespace brivanta::pin {

inline constexpr std::size_t kMaxLegacyWorkspaceBytes = 524'288;

// The workspace that seeds new pin tables: "workspace.json" of the root, read only (a link, a
// folder or a device there is refused), checked like any stored workspace; the default workspace
// when the file does not exist. The file is never changed or removed.
core::Result<PinWorkspace> import_legacy_workspace_json(const std::filesystem::path& root);

}  // namespace brivanta::pin
