#pragma once

#include <filesystem>
#include <optional>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "library/library_item.hpp"

// The thumbnail of any library item, as the History page's cards and detail pane show it: a
// capture's history file, an external image, a pin's image asset, a recording's first frame.
namespace brivanta::library {

// The picture fits 480 × 320 (its aspect kept); none for a text pin or a pin without an image.
// Runs off the UI thread.
core::Result<std::optional<image::BgraImage>> decode_library_thumbnail(const LibraryItem& item,
                                                                      const std::filesystem::path& data_dir,
                                                                      const core::CancelToken& cancel);

}  // namespace brivanta::library
