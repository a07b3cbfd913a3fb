#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "capture_view/state/ocr_markdown_preview.hpp"
#include "capture_view/state/ocr_state.hpp"

// The recognition the view shows: the result installed with its text layer and panel, from its
// installation until it is closed or replaced. A recognition that runs meanwhile is the
// recognition part's (`running_recognition`).
namespace brivanta::capture_view {

class ShownRecognition {
public:
    // None while no result is shown.
    const CaptureOcrState* ocr() const { return ocr_ ? &*ocr_ : nullptr; }
    CaptureOcrState* ocr() { return ocr_ ? &*ocr_ : nullptr; }
    // Counts the installed results: the shown result's request number, which no later result has.
    std::uint64_t generation() const { return generation_; }
    void install(CaptureOcrState state) {
        ocr_ = std::move(state);
        ++generation_;
    }
    void close() { ocr_.reset(); }
    // The Markdown preview of the shown text; it follows the result and outlives none of its texts.
    const OcrMarkdownPreview& markdown() const { return markdown_; }
    OcrMarkdownPreview& markdown() { return markdown_; }

private:
    OcrMarkdownPreview markdown_;
    std::optional<CaptureOcrState> ocr_;
    std::uint64_t generation_ = 0;
};

}  // namespace brivanta::capture_view
