#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ocr/recognition_layout.hpp"

// The lines and paragraphs of a recognised text as the result panels list and copy them: where
// each line lies in the text, which lines only wrap one paragraph (the copy layout joins them), and
// the records a paragraph row copies.
namespace brivanta::ocr {

struct TextLineSpan {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    friend bool operator==(const TextLineSpan&, const TextLineSpan&) = default;
};

// The text split at every line feed; the piece after the last line feed counts even when empty,
// and a carriage return before a line feed stays part of its line.
std::vector<TextLineSpan> text_line_spans(std::string_view text);

// A paragraph: its lines [first_line, end_line) and the text a copy of it gives.
struct TextParagraph {
    std::size_t first_line = 0;
    std::size_t end_line = 0;
    std::string text;
    friend bool operator==(const TextParagraph&, const TextParagraph&) = default;
};

// Groups the lines of the layout's text: a line ends its paragraph unless the layout substitutes
// its line feed in copies (a soft break); the last line always ends one. Each paragraph's text is
// the layout's copy of its span, or the plain span when the layout cannot give one.
std::vector<TextParagraph> group_text_paragraphs(const OcrTextLayout& layout, std::span<const TextLineSpan> lines);

// One paragraph of a translated result: the span of its lines, their texts joined by line feeds
// and its translated pieces joined by a blank line.
struct ParagraphCopyRecord {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::string text;
    std::string translation;
    friend bool operator==(const ParagraphCopyRecord&, const ParagraphCopyRecord&) = default;
};

struct SourceLine {
    TextLineSpan span;
    std::string text;
};

// Lines [first_line, end_line) paired with pieces [first_piece, end_piece).
struct ParagraphPlanEntry {
    std::size_t first_line = 0;
    std::size_t end_line = 0;
    std::size_t first_piece = 0;
    std::size_t end_piece = 0;
};

// One record per plan entry, in order. A plan entry without lines or outside the lists is a
// planning fault: a debug build stops on it, a release build gives no records rather than ending
// the program.
std::optional<std::vector<ParagraphCopyRecord>> paragraph_copy_records(std::span<const SourceLine> lines,
                                                                       std::span<const std::string> pieces,
                                                                       std::span<const ParagraphPlanEntry> plan);

}  // namespace brivanta::ocr
