#pragma once

#include <filesystem>

#include "core/error.hpp"
#include "library/library_item.hpp"

namespace brivanta::library {

struct LibraryDeletionPlaces {
    std::filesystem::path data_dir;
    std::filesystem::path trash_dir; // recordings go to the desktop's trash
};

// Removes what an item stands for once its undo wait ran out: a capture's history file only while
// it is still the file that was listed; a pin that no window shows, its record and files; a
// recording, into the trash; an external image, nothing (the file is the user's own).
core::Result<void> delete_library_item_data(const LibraryItem& item, const LibraryDeletionPlaces& places);

}  // namespace brivanta::library
