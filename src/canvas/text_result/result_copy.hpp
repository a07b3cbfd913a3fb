#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "canvas/text_result/stale_jobs.hpp"
#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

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

// What the formula panel's copy reads of the panel.
struct FormulaPanelFacts {
    bool has_result = false;
    bool result_current = false;      // the result's key equals `capture_content_key` (whole key)
    bool typesetting_pending = false;
    bool editor_busy = false;         // the source editor's busy flag
    std::string_view source_text{};   // the source editor's text
    std::optional<std::string_view> latex{};
    bool reply_pending = false;       // a pending-reply record exists
    bool preview_ready = false;       // the preview document exists with its unfinished marker clear
    std::string_view preview_source{};  // the source text the preview document was made from
    const image::BgraImage* preview_image = nullptr;
};

enum class FormulaCopyMode : std::uint8_t { source = 0, latex = 1, image = 2 };

struct FormulaCopyNote {
    core::BilingualText text;
    bool warning = false;
};

// The formula panel's copy: the source text (not blank), the LaTeX (only while the preview is
// finished, no reply is pending and the source is still the one the preview was made from), or
// the preview image. None when the copy silently does nothing; else the panel's copy note:
// "已复制" / "Copied", or the clipboard's error as a warning.
std::optional<FormulaCopyNote> copy_formula_result(const FormulaPanelFacts& panel, FormulaCopyMode mode,
                                                   const TextCopier& copy_text,
                                                   const std::function<core::Result<void>(const image::BgraImage&)>& copy_image);

}  // namespace brivanta::canvas
