#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/environment.hpp"
#include "core/error.hpp"

namespace brivanta::core::json {
class Writer;
}
namespace brivanta::ocr {
struct OcrResult;
enum class OcrProvider;
} // namespace brivanta::ocr

namespace brivanta::cli_heavy {

// Writes the members every OCR document shares, `kind` to `lines`, into the open object: the
// text, the line filter's decisions, the word boxes, and the words and lines with their geometry.
void write_ocr_result_json(core::json::Writer& out, const ocr::OcrResult& result, const char* kind,
                           ocr::OcrProvider provider);

// Runs one OCR command: `--ocr-file`, `--detect-text-file`, `--table-file` or `--ocr-self-test`.
// Returns the one JSON line the command prints (without the line feed); nothing is printed for a
// failed command.
core::Result<std::string> run_ocr_command(std::span<const std::string_view> arguments,
                                          const core::Environment& environment);


} // namespace brivanta::cli_heavy
