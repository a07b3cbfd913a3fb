#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "canvas/text_result/stale_jobs.hpp"
#include "core/bilingual_text.hpp"
#include "core/error.hpp"

// Copying recognised text from the capture window: a failed copy never loses the text, it hands it
// back and keeps the request for a retry.
namespace brivanta::canvas {

// The clipboard writer of the window (its text copy), so that this layer stays below the clipboard.
using TextCopier = std::function<core::Result<void>(std::string_view)>;

struct KeptText {
    std::string text;
    core::Error error;
};

// Copies the text; on failure the text comes back with the clipboard's error.
std::optional<KeptText> copy_text_keeping_result(std::string_view text, const TextCopier& copy);

// Copies the range [start, end) of the text (the whole text when `whole` is set or the range is not
// a forward range on character boundaries). False when the text is blank and nothing was copied.
core::Result<bool> copy_text_range(std::string_view text, std::size_t start, std::size_t end, bool whole,
                                   const TextCopier& copy);

// An automatic copy that failed: the diagnostic line goes to `diagnostics`, the request is kept as
// the pending automatic copy bound to the shown text result, and the status says so.
void report_text_copy_failure(const core::Error& error, const render::KeyedRequest& request,
                              std::uint64_t shown_result_identity, std::optional<AutoCopyRetry>& auto_copy,
                              std::string& status, std::ostream& diagnostics);

}  // namespace brivanta::canvas
