#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "pin/workspace/pin_workspace.hpp"

namespace brivanta::pin {

// Read-only questions about the workspace; none takes the workspace lock.

// Names the workspace across processes (never 0): FNV-1a of the data directory's absolute path
// with "/" written as "\" and trailing separators removed, as pin windows publish it.
std::uint64_t pin_workspace_scope_hash(const std::filesystem::path& data_directory);

// An asset file the record may use: its name resolves inside the workspace and it is there as a
// regular file (a folder or a link is refused with "贴图资源必须是工作区内的普通文件").
core::Result<void> check_pin_asset_file(const std::filesystem::path& root, std::string_view name);
bool pin_assets_present(const std::filesystem::path& root, const std::optional<std::string>& image_file,
                        const std::optional<std::string>& second_file);

// Closed pins of the current group with an image and no window, newest closed first.
core::Result<std::vector<PinRecord>> list_restorable_closed_pins(const std::filesystem::path& root);
// With restore on start-up on: active pins with an image and no window, in workspace order.
core::Result<std::vector<PinRecord>> list_startup_restore_pins(const std::filesystem::path& root);

// The rows a pins page lists: which of them could open now (no window holds the record, and its
// image and optional original are regular files of the workspace).
struct PinFileRow {
    std::string id;
    std::optional<std::string> image_file;
    std::optional<std::string> original_file;
};
std::set<std::string> list_openable_pins(const std::filesystem::path& root, std::span<const PinFileRow> rows);

// For the idle self-tests: a copy of one record ("静置专项工作区记录丢失" when none has the id),
// and the path of its current snapshot ("静置专项快照未提交" before its first one).
core::Result<PinRecord> load_workspace_pin_record(const std::filesystem::path& root, std::string_view id);
core::Result<std::filesystem::path> load_workspace_pin_snapshot_path(const std::filesystem::path& root,
                                                                     std::string_view id);

// Names as the interface language shows them: the default group "默认" / "Default"; an empty
// title "未命名贴图" / "Untitled pin"; the default title "贴图" / "Pin"; anything else as stored.
std::string pin_group_display_name(const WireGroup& group);
std::string pin_display_title(std::string_view title);

}  // namespace brivanta::pin
