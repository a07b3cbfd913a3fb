#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "core/error.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::image {

using core::Result;

// Writes a complete PNG (the fastest preset) to a temporary file beside `target` through an
// 8 KiB buffered writer, flushes it to the disk and moves it over the target, replacing an
// existing file. The image is checked before the disk is touched; on any failure the target is
// unchanged and no temporary file remains.
Result<void> save_png_file(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> bgra,
                           const std::filesystem::path& target);

// `save_png_file` on an image the caller hands over; its pixels are released whatever the result.
Result<void> save_owned_image_to_path(BgraImage image, const std::filesystem::path& target);

}  // namespace brivanta::image
