#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "capture_view/capture_view.hpp"
#include "core/bilingual_text.hpp"
#include "ocr/marks/text_mark_kind.hpp"
#include "ocr/ocr_result.hpp"

// Text marks on the capture window's shown recognition: quads of the text layer (pixels of the
// recognised area) become highlight, underline, wave or strike annotations, every batch one undo
// step, marking the same text the same way again taking the marks off. The result stays shown over
// its own marks and over their undo.
namespace brivanta::capture_view {

// The error text when the marks could not be built; none when they were applied or nothing
// changed.
std::optional<core::BilingualText> apply_capture_text_marks(CaptureView& view, ocr::TextMarkKind kind,
                                                            std::span<const ocr::OcrQuad> quads, std::uint32_t colour);

// Marks the selected text with `kind` in the colour the find bar and the mark keys use (amber for
// highlights, else the annotation colour). False when nothing is selected or the selection has no
// glyph positions; a failure is written to the status line.
bool mark_capture_selection(CaptureView& view, ocr::TextMarkKind kind);

}  // namespace brivanta::capture_view
