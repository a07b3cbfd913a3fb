#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace brivanta::cli {

// True when the argument list names any OCR option; the dispatcher then hands the whole list here.
bool has_ocr_option(std::span<const std::string_view> arguments);

// Runs one OCR command: `--ocr-file`, `--detect-text-file`, `--table-file` or `--ocr-self-test`.
// Returns the one JSON line the command prints (without the line feed); nothing is printed for a
// failed command.
core::Result<std::string> run_ocr_command(std::span<const std::string_view> arguments);

} // namespace brivanta::cli
