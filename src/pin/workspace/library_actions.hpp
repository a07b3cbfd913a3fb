#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "core/error.hpp"
#include "core/file_io/file_identity.hpp"
#include "recording/recording_library_model.hpp"

namespace brivanta::pin {

// Removes the records of pins whose files are all gone (text pins, pins held by a window and pins
// naming no file stay); the number removed. No workspace folder: 0, and nothing is created.
core::Result<std::int64_t> clean_unavailable_pins(const std::filesystem::path& data_directory);

// What deleting one entry of the main window's library does.
struct HistoryImageItem {
    std::filesystem::path path;
    core::FileIdentity identity;  // as listed: a file put there since is not deleted
};
struct PinItem {
    std::string record_id;
    bool closed = false;  // not on screen
};
using LibraryItem = std::variant<std::monostate, HistoryImageItem, PinItem, recording::RecordingItem>;

struct LibraryPlaces {
    std::filesystem::path data_directory;
    std::filesystem::path trash_directory;  // recordings go to the freedesktop trash
};

core::Result<void> delete_library_item(const LibraryItem& item, const LibraryPlaces& places);

// The deletions still pending when the library view goes away. Each failure is handed back (for
// the log and the next start's notice) instead of being dropped.
struct FailedDeletion {
    std::size_t index = 0;
    core::Error error;
};
std::vector<FailedDeletion> run_pending_deletions(const std::vector<LibraryItem>& pending, const LibraryPlaces& places);

}  // namespace brivanta::pin
