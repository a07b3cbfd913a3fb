#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::image {

using core::Result;

// The largest image file read whole into memory (the file and its read workspace).
inline constexpr std::uint64_t kImageFileBudgetBytes = 268'435'456;

// Reads a plain local file (no link anywhere on the way, a regular file at the end) of at most
// 256 MiB, looking at `cancel` between steps.
Result<std::vector<std::uint8_t>> read_image_file_bounded(const std::filesystem::path& path,
                                                          const core::CancelToken& cancel);

// Decodes PNG, JPEG, BMP or WebP bytes (told apart by their first bytes) into straight-alpha
// BGRA rows top to bottom. Sources above `input_limit` bytes and images whose pixels would pass
// the decode budget are refused with their own messages.
Result<BgraImage> decode_image_source(std::vector<std::uint8_t> bytes, std::uint64_t input_limit,
                                      const core::CancelToken& cancel);

}  // namespace brivanta::image
