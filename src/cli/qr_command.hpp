#pragma once

#include <filesystem>

#include "core/error.hpp"

namespace brivanta::cli {

// Loads the image, decodes every QR code in it and prints "二维码识别：" and the text as one line.
core::Result<void> run_qr_self_test(const std::filesystem::path& image_path);

} // namespace brivanta::cli
