#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "pin/workspace/pin_workspace.hpp"

namespace brivanta::pin {

// Folder layout of the workspace root ("pin-workspace" in the data directory).
inline constexpr std::string_view kPinAssetFolder = "pins";
inline constexpr std::string_view kRuntimeFolder = ".runtime";
// Files the sweep found in `pins` that no record names; deleted after a grace period.
inline constexpr std::string_view kQuarantineFolder = "quarantine";

// Temporary files the workspace writes into `pins` before it publishes them, named by the atomic
// write kit ("<prefix><pid>-<n>.tmp"): snapshots and originals, and copies relocated from former
// folders. A staged capture-source archive (`kArchiveStagingPrefix`) lies beside them.
inline constexpr std::string_view kSnapshotTempPrefix = ".pin-snapshot-";
inline constexpr std::string_view kRelocationTempPrefix = ".pin-relocate-";

std::filesystem::path pin_workspace_root(const std::filesystem::path& data_directory);

// A current-layout asset name: "<stem>[.original][.v<n>].png" with the stem
// "YYYYMMDD-HHMMSS[-<2..9999>]" and n from 2 to 999999 (version 1 has no ".v" part).
struct PinAssetName {
    std::string stem;
    bool original = false;
    std::uint32_t version = 1;
    friend bool operator==(const PinAssetName&, const PinAssetName&) = default;
};
std::optional<PinAssetName> parse_pin_asset_name(std::string_view name);
std::string format_pin_asset_name(const PinAssetName& name);

// The owning pin id of a legacy "<pin id>-asset-<asset id tail>.png" name.
std::optional<std::string> is_own_pin_asset_name(std::string_view name);

// Where a stored file name lives: current-layout names in `pins`, legacy names in the root.
// Anything else (a folder part, another extension) is refused, so no stored text can make the
// workspace open, measure or delete a file outside its own.
core::Result<std::filesystem::path> workspace_asset_path(const std::filesystem::path& root,
                                                         std::string_view name);

// The stem every asset of the pin shares: that of its image or original, else a new one.
core::Result<std::string> pin_asset_stem(const std::filesystem::path& root, const PinWorkspace& workspace,
                                         std::string_view pin_id);
// A stem no record and no file in `pins` uses, from the pin's creation time in local time.
core::Result<std::string> new_pin_asset_name(const std::filesystem::path& root, const PinWorkspace& workspace,
                                             std::string_view pin_id);
// The file name of the smallest free version of the stem (`pins` is created when missing).
core::Result<std::string> next_pin_asset_version(const std::filesystem::path& root, std::string_view stem,
                                                 bool original);

// Moves a finished, flushed temporary file to its final name without replacing anything
// (renameat2 RENAME_NOREPLACE), then flushes the folder. An existing target fails and both stay.
core::Result<void> publish_pin_asset(const std::filesystem::path& temporary, const std::filesystem::path& target);

}  // namespace brivanta::pin
