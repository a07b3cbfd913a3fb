#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "pin/workspace/library_database.hpp"
#include "pin/workspace/wire_pin.hpp"

namespace brivanta::pin {

// Targeted changes of one record's `metadata_json`, each in one write transaction that also
// advances the revision by exactly 1, without rewriting the workspace. The callers hold the
// workspace lock.

core::Result<WirePin> read_pin_metadata_json(Transaction& transaction, std::string_view id);
// Writes the record into its row and advances the revision.
core::Result<void> update_pin_metadata_json(Transaction& transaction, const WirePin& pin);
// Adds 1 to the revision; "工作区版本计数溢出" at its largest value.
core::Result<void> bump_workspace_revision(Transaction& transaction);

// Deletes the rows (documents go by the cascade); the number deleted. An empty list opens nothing.
core::Result<std::int64_t> delete_pin_items(const std::filesystem::path& root, std::span<const std::string> ids);

// Stores the locked and click-through flags of an active record; writes nothing when equal.
core::Result<void> write_pin_interactive_state(const std::filesystem::path& root, std::string_view id, bool locked,
                                               bool click_through);

// What a window-state save does with the stored window sizing.
enum class SizingChoice : std::uint8_t { general = 0, exact_capture = 1, keep = 2 };

// Stores the window state, placement and sizing; false (nothing written) when the image
// adjustments differ from the stored ones, which only a whole save may change.
core::Result<bool> write_pin_window_state(const std::filesystem::path& root, std::string_view id,
                                          const WireState& state, const WirePlacement& placement,
                                          SizingChoice sizing);

}  // namespace brivanta::pin
