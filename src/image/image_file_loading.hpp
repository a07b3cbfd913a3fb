#pragma once

#include <filesystem>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::image {

// Reads and decodes an image file of any format the decode dispatcher reads into oriented pixels
// (own budget, 256 MiB output), until `cancel` is set. Every failure becomes one message that
// names the file: "Can't open image <name>: <reason>" / "无法打开图片 <name>：<reason>".
core::Result<BgraImage> load_image_file(const std::filesystem::path& path, const core::CancelToken& cancel = {});

}  // namespace brivanta::image
