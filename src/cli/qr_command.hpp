#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "core/error.hpp"

namespace brivanta::cli {

// Exactly "--qr-self-test" and an image path. Inline so that the console program can recognise
// the command without linking the QR reader, which only its sibling program carries.
inline bool is_qr_self_test(std::span<const std::string> args) {
    return args.size() == 2 && args[0] == "--qr-self-test";
}

// Loads the image, decodes every QR code in it and prints "二维码识别：" and the text as one line.
core::Result<void> run_qr_self_test(const std::filesystem::path& image_path);

} // namespace brivanta::cli
