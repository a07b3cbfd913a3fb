#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "markdown/markdown_note.hpp"

// The program's own formula detection in a Markdown text, ahead of the CommonMark parser: every
// `$…$`, `$$…$$`, `\(…\)` and `\[…\]` outside the ranges the parser keeps verbatim (code, HTML,
// links, images), and the masked text in which the parser then sees each formula only as a run
// of letters x between dollar signs.
namespace brivanta::markdown {

// One delimiter pair, or one delimiter that did not make a formula (`valid` false).
struct MathSpan {
    bool valid = false;
    std::size_t content_start = 0;
    std::size_t content_end = 0;  // the formula between the delimiters
    std::size_t start = 0;
    std::size_t end = 0;          // the whole span with its delimiters
    bool display = false;
    bool matched = false;         // confirmed by the parse of the masked text
    friend bool operator==(const MathSpan&, const MathSpan&) = default;
};

struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
};

struct MathScan {
    std::vector<MathSpan> spans;      // in text order
    std::vector<MarkdownNote> notes;  // in text order
};

// The work a scan may do: one step per position visited, one per closing candidate looked at.
inline constexpr std::size_t kMathScanStepLimit = 2'097'152;
inline constexpr std::size_t kMathSpanLimit = 16'383;

// "文档结构过于复杂，请分段处理" / "The document structure is too complex; split it into smaller parts".
core::Error markdown_too_complex();

// The spans of `text` outside `protected_ranges` (any order; a formula never reaches into one),
// with a note for each delimiter that kept its source form: closing without opening, empty, not
// closed (a single `$` before a digit, or before a full stop and a digit, is an amount of money
// and gets none). Refused as too complex past the step or span budget.
core::Result<MathScan> scan_math_spans(std::string_view text, std::vector<ByteRange> protected_ranges);

// `text` with every span's bytes turned to `x`, and a valid span's ends to `$` or `$$` again: the
// same length and offsets, valid UTF-8 whenever the text is.
std::string mask_math_spans(std::string_view text, const std::vector<MathSpan>& spans);

}  // namespace brivanta::markdown
