#pragma once

#include <optional>
#include <string>

#include "capture_view/capture_view.hpp"

// The line filter of the capture window's shown recognition: lines picked on the text layer are
// dropped from the text and wiped off the image by one local-fill object, every step one undo
// that takes the lines and their erasure back together.
namespace brivanta::capture_view {

// Excludes the lines the selection touches and erases them from the image; false when nothing
// was selected. The status line says how many lines went and how many could not be erased.
bool exclude_selected_ocr_lines(CaptureView& view);

// Takes back the last filter step with its erasure while that erasure is still the drawing's
// newest step; false when an ordinary undo applies instead.
bool undo_ocr_line_filter(CaptureView& view);

// The kept lines' texts joined by line feeds: every kept line, or with `selection_only` those the
// selection touches. None while no line is excluded (the text is copied as it is).
std::optional<std::string> kept_lines_text(const CaptureOcrState& state, bool selection_only);

}  // namespace brivanta::capture_view
