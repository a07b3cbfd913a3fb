#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "cli/ocr_options.hpp"
#include "core/error.hpp"

namespace brivanta::cli {

// Exactly "--qr-self-test" and an image path, unless that path is an OCR option: OCR commands
// come first in the dispatch order. Inline so that the console program can recognise the command
// without linking the QR reader, which only its sibling program carries.
inline bool is_qr_self_test(std::span<const std::string> args) {
    if (args.size() != 2 || args[0] != "--qr-self-test") return false;
    const std::string_view views[] = {args[0], args[1]};
    return !has_ocr_option(views);
}

// Loads the image, decodes every QR code in it and prints "二维码识别：" and the text as one line.
core::Result<void> run_qr_self_test(const std::filesystem::path& image_path);

} // namespace brivanta::cli
