#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"

namespace brivanta::image {

// The most an image file may take together with what its reader holds besides (256 MiB less one
// 64 KiB read chunk), and the largest file any read accepts.
inline constexpr std::uint64_t kReadBudget = 268'369'920;
inline constexpr std::uint64_t kSvgReadLimit = 8'388'608;

// Reads a whole image file of at most `limit_bytes` (capped to 256 MiB) while the caller holds
// `workspace_bytes` besides it, and refuses a file whose length changes while it is read. A link
// at the path itself, a folder or a device is "Image source is not a regular file"; a missing
// file is the system's error. Cancellation is looked at before, between and after the reads.
core::Result<std::vector<std::uint8_t>> read_image_file_within(const std::filesystem::path& path,
                                                               const core::CancelToken& cancel,
                                                               std::uint64_t workspace_bytes,
                                                               std::uint64_t limit_bytes);

// `read_image_file_within` with no workspace and the 256 MiB limit.
core::Result<std::vector<std::uint8_t>> read_image_file_bounded(const std::filesystem::path& path,
                                                                const core::CancelToken& cancel);

// The streaming budget mode's read: the file together with `resident_bytes`, the 16 MiB reserve
// and one 64 KiB chunk must stay within 256 MiB, checked from the file's size before its bytes are
// read; a file that grows past that while it is read is refused as well.
core::Result<std::vector<std::uint8_t>> read_image_stream_shared(const std::filesystem::path& path,
                                                                 const core::CancelToken& cancel,
                                                                 std::uint64_t resident_bytes);

} // namespace brivanta::image
