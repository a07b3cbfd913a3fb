#include "resident/pin_session_check.hpp"

#include <algorithm>

#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/asset_relocation.hpp"
#include "pin/workspace/legacy_import.hpp"
#include "pin/workspace/library_database.hpp"
#include "pin/workspace/workspace_queries.hpp"
#include "pin/workspace/workspace_store.hpp"

namespace brivanta::resident {

bool pin_record_restorable(const std::filesystem::path& workspace_root, const pin::PinRecord& pin) {
    return pin.status == "active" && pin.image_file && pin::pin_assets_present(workspace_root, pin.image_file, pin.original_file);
}

core::Result<void> prepare_pin_workspace(const std::filesystem::path& data_dir) {
    return pin::relocate_pin_assets_if_pending(pin::pin_workspace_root(data_dir));
}

core::Result<bool> startup_restore_needed(const std::filesystem::path& data_dir) {
    const auto root = pin::pin_workspace_root(data_dir);
    std::error_code ignored;
    // Without the database the legacy manifest speaks (the default workspace when there is none:
    // nothing to restore); it is only read here, and imported by the first process that opens
    // the workspace.
    const bool stored = std::filesystem::exists(root / pin::kLibraryDatabaseName, ignored);
    BRIVANTA_TRY(const auto workspace, stored ? pin::open_and_load_pin_workspace(root) : pin::import_legacy_workspace_json(root));
    if (!workspace.restore_on_startup) return false;
    return std::ranges::any_of(workspace.pins, [&](const pin::PinRecord& pin) {
        return pin.group_id == workspace.current_group && pin_record_restorable(root, pin);
    });
}

}  // namespace brivanta::resident
