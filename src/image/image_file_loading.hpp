#pragma once

#include <filesystem>

#include "core/error.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::image {

// Reads and decodes an image file into pixels. Every failure becomes one message that names the
// file: "Can't open image <name>: <reason>" / "无法打开图片 <name>：<reason>".
core::Result<BgraImage> load_image_file(const std::filesystem::path& path);

}  // namespace brivanta::image
