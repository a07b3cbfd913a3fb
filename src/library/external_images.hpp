#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <variant>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "library/library_item.hpp"

// Image files from anywhere that the user adds to the History page for this session: which of the
// given paths are taken, and their loading into library items with thumbnails.
namespace brivanta::library {

inline constexpr std::size_t kExternalImageLimit = 200;

// Whether the extension (ASCII case ignored, UTF-8 only) names a video the media viewer plays.
bool is_video_path(const std::filesystem::path& path);

// The paths a request takes, in order: supported image files that are regular files (a folder or
// a link is passed over), at most 200; `skipped` counts the rest of the given paths.
struct ExternalImagePick {
    std::vector<std::filesystem::path> taken;
    std::size_t skipped = 0;
    bool over_limit = false;
};
ExternalImagePick pick_external_images(std::span<const std::filesystem::path> paths);

struct ExternalImageAdded {
    LibraryItem item;
    image::BgraImage thumbnail; // fits 480 × 320
};
struct ExternalImageFailed {
    std::filesystem::path path;
    core::BilingualText message;
};
using ExternalImageResult = std::variant<ExternalImageAdded, ExternalImageFailed>;

// One file: its metadata, decoded picture and thumbnail. A folder or a link is "Not a file".
core::Result<ExternalImageAdded> load_external_library_item(const std::filesystem::path& path);
// Every path in order; runs off the UI thread.
std::vector<ExternalImageResult> load_external_images(std::span<const std::filesystem::path> paths);

// The status line of a finished request: added, failed (with the first failure's file name and
// message) and skipped parts, each only when its count is not zero; empty when all are.
core::BilingualText external_images_summary(std::size_t added, std::span<const ExternalImageFailed> failed,
                                            std::size_t skipped, bool over_limit);

}  // namespace brivanta::library
