#pragma once

#include <filesystem>

#include "core/error.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::image {

// Saves the image in the format its file name's extension asks for: .png, .jpg/.jpeg (quality 90,
// transparent parts over white), .bmp or lossless .webp, replacing an existing file. Anything
// else is refused before a file is written. The image is released in every case.
core::Result<void> save_image_by_extension(BgraImage image, const std::filesystem::path& target);

}  // namespace brivanta::image
