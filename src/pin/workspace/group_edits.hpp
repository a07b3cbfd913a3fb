#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "core/error.hpp"
#include "pin/workspace/pin_workspace.hpp"

namespace brivanta::pin {

// Workspace edits that do not touch pin content.
struct CreateGroup { std::string name; };
struct RenameGroup { std::string group_id; std::string name; };
struct ReorderGroups { std::vector<std::string> group_ids; };
struct DeleteGroup { std::string group_id; };
struct SelectGroup { std::string group_id; };
struct MovePin { std::string pin_id; std::string group_id; };
struct SetPinTitle { std::string pin_id; std::string title; };
struct SetPinHidden { std::string pin_id; bool hidden = false; };
struct SetRestoreOnStartup { bool restore = false; };
struct ClosePin { std::string pin_id; };
struct ReopenPin { std::string pin_id; };

using PinWorkspaceEdit = std::variant<CreateGroup, RenameGroup, ReorderGroups, DeleteGroup, SelectGroup, MovePin,
                                      SetPinTitle, SetPinHidden, SetRestoreOnStartup, ClosePin, ReopenPin>;

// Applies one edit under the workspace lock to a fresh load, and commits only when something
// changed (an edit already in effect saves nothing and keeps the revision). The workspace after
// the edit, or the edit's refusal with nothing saved.
core::Result<PinWorkspace> apply_pin_group_edit(const std::filesystem::path& root, const PinWorkspaceEdit& edit);

}  // namespace brivanta::pin
