#pragma once

#include <filesystem>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::tools {

// One source as the single-image tools take it: a local file, decoded within the tool windows'
// limits (at most 32,000,000 pixels).
core::Result<image::BgraImage> load_tool_source_image(const std::filesystem::path& path);
// The same with what a save may keep of the file's metadata (its colour profile and EXIF).
core::Result<image::DecodedImage> load_tool_source_record(const std::filesystem::path& path);

}  // namespace brivanta::tools
