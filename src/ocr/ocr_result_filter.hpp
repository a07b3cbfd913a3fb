#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ocr/ocr_result.hpp"

namespace brivanta::ocr {

// The automatic filter's word on one line. The byte values leave the process (console JSON) and
// are fixed: anything but `NoVerdict` hides the line alike.
enum class AutoLineVerdict : std::uint8_t { IsolatedSymbol = 0, KeyColumn = 1, NoVerdict = 2 };

// An axis-aligned rectangle in image pixels, edges as f64.
struct FilterRect {
    double left = 0, top = 0, right = 0, bottom = 0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
    double centre_x() const { return (left + right) / 2; }
    double centre_y() const { return (top + bottom) / 2; }
};

// A line that looks like ordinary text: its rectangle and its width per non-blank character.
struct LineMetric {
    FilterRect rect;
    double advance = 0;
};

// A line holding one key-label glyph (one code point).
struct KeyItem {
    std::size_t line_index = 0;
    FilterRect rect;
    char32_t glyph = 0;
};

// Marks small symbol lines far from every other line, and vertical columns of single-glyph key
// labels far from the body text. One verdict per line, in line order; pure and deterministic.
std::vector<AutoLineVerdict> auto_filter_ocr_lines(const OcrResult& result);

// The baseline the contextual filter is compared against: its first pass alone, isolated symbol
// lines and no key columns. Every line is kept when the result does not qualify (inconsistent
// text, fewer than three text lines).
std::vector<AutoLineVerdict> baseline_filter_ocr_lines(const OcrResult& result);

// At most 2048 lines and 1 MiB of text, no line breaks inside a line, and the full text exactly
// the line texts joined by "\n". The filter decides nothing for any other result.
bool ocr_lines_match_text(const OcrResult& result);

// The rectangle a line takes part in the filter with: upright left-to-right lines whose quad, if
// any, runs level through their box; nothing for vertical or rotated lines.
std::optional<FilterRect> line_filter_rect(const OcrLine& line);

// The metric of a line that reads as text: four non-blank and four alphabetic characters, wide
// enough, with a plausible advance for its height.
std::optional<LineMetric> line_text_metric(std::string_view text, const FilterRect& rect);

// The number of glyphs (1 to 3) when the text, white space aside, holds only symbol glyphs
// (bullets, box drawing, check marks, icons), each optionally followed by U+FE0F.
std::optional<std::size_t> count_symbol_glyphs(std::string_view text);

// The key item of a line that holds one key-label glyph in a roughly square box.
std::optional<KeyItem> key_glyph_item(std::size_t line_index, const OcrLine& line,
                                      const std::vector<std::optional<FilterRect>>& rects);

// Three or more lines of similar height, each with a left-aligned line close by.
bool is_text_block(const std::vector<LineMetric>& metrics);

// Near at 2.5 × length; in one row at 6 × length; in one column at 4 × length.
bool rects_are_near(const FilterRect& a, const FilterRect& b, double length);

// The smallest rectangle holding every metric's rectangle; nothing for an empty list.
std::optional<FilterRect> union_rect(const std::vector<LineMetric>& metrics);

// The Euclidean gap between two rectangles; 0 when they touch or overlap.
double rect_gap_distance(const FilterRect& a, const FilterRect& b);

} // namespace brivanta::ocr
