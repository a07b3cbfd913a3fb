#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "pin/workspace/library_database.hpp"
#include "pin/workspace/wire_pin.hpp"

namespace brivanta::pin {

// A single former asset, and everything the workspace would hold after copying, stays below this.
inline constexpr std::uint64_t kMaxRelocatedAssetBytes = 268'435'455;
// The marker row that says this database's assets were brought over.
inline constexpr std::string_view kRelocationMarker = "Lumetra";

// The "pin-workspace" folders of the former product folders beside the default one, in search
// order, leaving out the workspace itself. None when `data_base` is none (the data directory is
// overridden or unknown) or the workspace is not the default one under it. Existence is not looked
// at.
std::vector<std::filesystem::path>
former_pin_workspace_roots(const std::filesystem::path& root,
                           const std::optional<std::filesystem::path>& data_base);

// The same for the data directory this process resolved.
std::vector<std::filesystem::path> former_pin_workspace_roots(const std::filesystem::path& root);

// A read-only probe: the records whose assets the pass would look at while it is still pending,
// none when there is no database, no pin tables yet, or the marker is recorded.
core::Result<std::optional<std::vector<WirePin>>>
load_pending_relocation_summaries(const std::filesystem::path& root);

// Whether the marker of `root_name` is recorded, inside the caller's transaction.
core::Result<bool> relocation_recorded(Transaction& transaction, std::string_view root_name);

// The whole pass: each asset a record names that is missing from the workspace is copied, once,
// from the first former root that has it (a root holding different bytes under the same name stops
// the pass), without replacing anything in the workspace and never changing a former file; then
// the marker is recorded. The caller holds the workspace lock.
core::Result<void> relocate_pin_assets(const std::filesystem::path& root,
                                       std::span<const std::filesystem::path> former_roots);
// With the former roots of this process's data directory.
core::Result<void> relocate_pin_assets(const std::filesystem::path& root);

// The pass for callers that carry on either way: a failure goes to standard error ("Pin workspace
// asset reconciliation deferred: …") and answers false, which also withholds the permission to
// delete records until a later pass completes.
bool relocate_pin_assets_or_report(const std::filesystem::path& root);

// The cheap probes first without the lock; only when something is pending is the workspace lock
// taken for the pass. Must not be called while this process holds the workspace lock.
core::Result<void> relocate_pin_assets_if_pending(const std::filesystem::path& root);

} // namespace brivanta::pin
