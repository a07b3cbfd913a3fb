#pragma once

#include <filesystem>

#include "core/error.hpp"
#include "pin/workspace/wire_pin.hpp"

// Whether the last pin session should be reopened at start-up: restore on start-up is on and the
// current group has an active pin whose asset files are there.
namespace brivanta::resident {

bool pin_record_restorable(const std::filesystem::path& workspace_root, const pin::PinRecord& pin);
// The one-time carry-over of pin assets left in the data folders of earlier product names, when
// it is still pending (it takes the workspace lock only then).
core::Result<void> prepare_pin_workspace(const std::filesystem::path& data_dir);
// A missing database is no pin to restore, not an error.
core::Result<bool> startup_restore_needed(const std::filesystem::path& data_dir);

}  // namespace brivanta::resident
