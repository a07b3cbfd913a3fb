#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "core/file_io/atomic_write.hpp"

namespace brivanta::image {

using core::Result;

// Image files are written through the one atomic write of the core (temporary file beside the
// target, flushed, moved in one step, folder flushed); these are its names as image code uses them.
using core::create_save_temp_file;
using core::move_temp_into_place;
using core::ReplaceExisting;
using core::SaveTempFile;

inline Result<void> write_image_file_atomically(std::span<const std::uint8_t> bytes,
                                                const std::filesystem::path& target,
                                                ReplaceExisting replace) {
    return core::write_file_atomically(bytes, target, {.replace = replace});
}

// True when written, false when `cancel` fired (then nothing is left behind).
inline Result<bool> write_output_file_cancellable(std::span<const std::uint8_t> bytes,
                                                  const std::filesystem::path& target,
                                                  ReplaceExisting replace,
                                                  const core::CancelToken& cancel) {
    return core::write_file_atomically(bytes, target, {.replace = replace}, cancel);
}

// The save rules of image output that go beyond writing one file:

// Accepts a folder that exists and whose every ancestor is a real local folder, not a link.
Result<void> check_output_folder(const std::filesystem::path& folder);

// Whether two paths are the same text once their components are normalised, ignoring case. No
// file-system access: two spellings of one file through a link compare unequal.
bool paths_equal_ignoring_case(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace brivanta::image
