#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "ocr/ocr_result.hpp"

namespace brivanta::ocr {

// One recognised line as the copy layout sees it: words left to right, its box and two verdicts.
struct LayoutLine {
    std::vector<const OcrWord*> words;
    std::string_view text;
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    bool list_item = false;
    bool preformatted = false;
};

std::optional<LayoutLine> build_layout_line(std::string_view text, const OcrLine& line,
                                            const std::vector<const OcrWord*>& words);
bool is_shell_prompt_line(std::string_view text);
bool quad_is_near_axis_aligned(const std::optional<OcrQuad>& quad, const OcrBox& box);
bool is_cjk_grapheme(std::string_view grapheme);
bool line_contains_cjk(std::string_view text);
bool is_list_item(std::string_view text);
double text_display_columns(std::string_view text);

struct LayoutSubstitution {
    std::string_view replacement; // "" or " "
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// The copy layout of one result: the text as shown, where selections may end, and the line breaks
// that copying replaces because they only wrap a paragraph.
//
// Copying reads the lines in `line_order`: side-by-side blocks one after the other instead of
// interleaved by height (see block_reading_order). Empty when that is the display order. A
// substitution then replaces the break after a line where the next line in that order follows.
struct OcrTextLayout {
    std::string text;
    std::vector<std::uint64_t> boundaries;
    std::vector<LayoutSubstitution> substitutions;
    std::vector<std::size_t> line_order;
};

struct OcrCopySegment {
    std::uint64_t display_start = 0, display_end = 0;
    std::uint64_t copy_start = 0, copy_end = 0;
    bool substituted = false;
};

struct OcrCopyText {
    std::string text;
    std::vector<OcrCopySegment> segments;
    std::uint64_t range_start = 0, range_end = 0;
};

OcrTextLayout build_ocr_text_layout(const OcrResult& result);
core::Result<OcrCopyText> copy_text_for_ocr_range(const OcrTextLayout& layout, std::uint64_t start,
                                                  std::uint64_t end, bool join_paragraphs);
core::Result<std::string> clipboard_text_for_ocr_range(const OcrTextLayout& layout,
                                                       std::uint64_t start, std::uint64_t end);

} // namespace brivanta::ocr
