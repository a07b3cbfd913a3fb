#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"

namespace brivanta::image {

// The images of the opened file's folder in natural order, with the opened file's index (always
// inside the list) and an optional notice shown with it.
struct ImageCollection {
    std::vector<std::filesystem::path> paths;
    std::optional<core::BilingualText> notice;
    std::size_t current = 0;
};

// The rule before a user file is read: made absolute, the leaf must be a regular file that is not
// a link ("Skipped a link or a file/folder not downloaded") and every folder above it a folder
// ("Unexpected path type"); folder links on the way are followed.
core::Result<void> check_local_file_path(const std::filesystem::path& path);
// The same with the leaf required to be a folder.
core::Result<void> check_local_folder_path(const std::filesystem::path& path);

// Whether the extension (ASCII case ignored) is one of the image extensions.
bool is_supported_image_extension(const std::filesystem::path& path);
// A supported extension on an existing regular file (links followed).
bool is_image_file_path(const std::filesystem::path& path);

// Natural order of file names: case ignored, runs of digits compared as numbers (a shorter run of
// leading zeros first when the values are equal). Negative, zero or positive.
int compare_file_names_natural(std::string_view a, std::string_view b);

// The opened file and the other images of its folder, naturally ordered. Only cancellation
// ("Image folder scan canceled"), a path that cannot be made absolute and a refused opened file
// fail the scan; a folder that cannot be listed, is a cloud folder or has more than 20,000 entries
// gives the opened file alone with a notice.
core::Result<ImageCollection> scan_image_folder(const std::filesystem::path& path,
                                                const core::CancelToken& cancel);

const std::filesystem::path& current_collection_path(const ImageCollection& collection);

} // namespace brivanta::image
