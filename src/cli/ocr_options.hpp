#pragma once

#include <span>
#include <string_view>

namespace brivanta::cli {

// True when the argument list names any OCR option; the whole list then belongs to the OCR
// commands. Kept apart from them so that the console program can decide without linking OCR.
bool has_ocr_option(std::span<const std::string_view> arguments);

// The console program's sibling that runs the OCR commands.
inline constexpr const char* kOcrProgramName = "lumetra-cli-ocr";

}  // namespace brivanta::cli
