#pragma once

#include <optional>
#include <vector>

#include "ocr/ocr_result.hpp"
#include "ocr/recognition_graphemes.hpp"

namespace brivanta::ocr {

// Centre fractions of the graphemes that show something, strictly increasing (evenly spread when
// the recognised positions are not); nothing without a visible grapheme.
std::optional<std::vector<double>> visible_grapheme_centres(const LineGraphemeGeometry& record);

// Narrows the part of the line that holds text; refused when it would widen the span or cut into
// a visible grapheme other than the first and the last.
bool set_line_active_span(LineGraphemeGeometry& record, double from, double to);

// Makes `quad` the display quad when it is the line's quad with equal strips cut off at top and
// bottom, no looser than the display quad it replaces, and keeps every grapheme where it was.
void apply_line_ink_quad(LineGraphemeGeometry& record, const OcrQuad& quad);

// Makes an axis-aligned rectangle the display quad, for good, when the line is at most 3° off
// level and the rectangle keeps every visible grapheme at its horizontal position.
bool apply_line_aligned_quad(LineGraphemeGeometry& record, const OcrQuad& rect);

} // namespace brivanta::ocr
