#pragma once

#include <span>
#include <string>
#include <string_view>

namespace brivanta::cli {

// The recognisers of the commands that run in the sibling program: kept in the console's own
// area so that it can decide to hand a command over without linking the command.

// True when the argument list names any OCR option; the whole list then belongs to the OCR
// commands.
bool has_ocr_option(std::span<const std::string_view> arguments);

// Exactly "--qr-self-test" and an image path, unless that path is an OCR option: OCR commands
// come first in the dispatch order.
bool is_qr_self_test(std::span<const std::string> args);

// The in-process drawing self-tests: "--pencil-self-test", "--vector-self-test" and
// "--mask-self-test", each the only argument. They paint through the scene renderer, whose text
// path brings Qt.
bool is_drawing_self_test(std::span<const std::string> args);

// The console program's sibling that runs the OCR commands.
inline constexpr const char* kOcrProgramName = "lumetra-cli-ocr";

}  // namespace brivanta::cli
