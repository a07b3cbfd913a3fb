/*
 * Finds the formulas of a Markdown text in one pass from left to right and can mask them for a
 * later reader of the text. Scanner::run skips the protected ranges and hands each other position
 * to step, which records a span, valid or not, and answers where to go on. Looking ahead for
 * closing delimiters draws on the same step count as the pass itself, and exceeding it refuses the
 * whole text. mask_math_spans then overwrites the spans without changing the length of the text.
 */
#include "markdown/math_scan.hpp"

#include <algorithm>
#include <optional>

#include "settings/ui_language.hpp"

namespace brivanta::markdown {
namespace {

bool ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// True for empty text as well; a vertical tab counts as blank here but not in ascii_space.
bool blank(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return ascii_space(c) || c == '\v'; });
}

struct Opening {
    std::size_t length = 0;
    std::string_view closing;
    bool display = false;
    bool single_dollar = false;
};

class Scanner {
public:
    // The scan walks the ranges with one forward index, which works only when they are sorted by
    // start.
    Scanner(std::string_view text, std::vector<ByteRange> ranges) : text_(text), ranges_(std::move(ranges)) {
        std::ranges::sort(ranges_, {}, &ByteRange::start);
        // How many backslashes stand right before each byte, so that "escaped" costs no walk back.
        backslashes_.assign(text.size() + 1, 0);
        for (std::size_t i = 1; i <= text.size(); ++i) backslashes_[i] = text[i - 1] == '\\' ? backslashes_[i - 1] + 1 : 0;
    }

    // Call once, since the result is moved out at the end.
    core::Result<MathScan> run() {
        std::size_t p = 0;
        std::size_t next_range = 0;
        while (p < text_.size()) {
            ++steps_;
            if (steps_ > kMathScanStepLimit || scan_.spans.size() > kMathSpanLimit) return markdown_too_complex();
            while (next_range < ranges_.size() && ranges_[next_range].end <= p) ++next_range;
            // Ranges that end at or before p were dropped just above, so this jump always moves
            // forward.
            if (next_range < ranges_.size() && ranges_[next_range].start <= p) {
                p = ranges_[next_range].end;
                continue;
            }
            // A formula may not reach into a protected range: its closing delimiter must fit
            // before the next one starts.
            const std::size_t limit = next_range < ranges_.size() ? std::min(ranges_[next_range].start, text_.size()) : text_.size();
            BRIVANTA_TRY(p, step(p, limit));
        }
        return std::move(scan_);
    }

private:
    // An odd count means the last backslash escapes this byte; with two, they pair up and the byte
    // stands for itself.
    bool escaped(std::size_t at) const { return backslashes_[at] % 2 == 1; }
    bool at(std::size_t position, std::string_view bytes) const { return text_.substr(position).starts_with(bytes); }

    void note(std::size_t start, std::size_t end, std::string_view zh, std::string_view en) {
        scan_.notes.push_back({std::string(settings::pick_ui_text(zh, en)), start, end});
    }

    std::optional<Opening> opening(std::size_t p) const {
        if (escaped(p)) return std::nullopt;
        if (at(p, "\\(")) return Opening{2, "\\)", false, false};
        if (at(p, "\\[")) return Opening{2, "\\]", true, false};
        // Tested before the single dollar, which would otherwise match the first half of it.
        if (at(p, "$$")) return Opening{2, "$$", true, false};
        if (at(p, "$")) return Opening{1, "$", false, true};
        return std::nullopt;
    }

    // Whether the closing delimiter at `q` ends the formula opened with `open` at `p`.
    bool accepts(const Opening& open, std::size_t p, std::size_t q) const {
        if (!at(q, open.closing) || escaped(q)) return false;
        if (open.closing == "$$") {
            // A dollar on either side rejects the match, so the formula in $$x$$$ is not closed by
            // its three dollars.
            return text_[q - 1] != '$' && !at(q + 2, "$");
        }
        if (open.closing == "$") {
            if (text_[q - 1] == '$' || at(q + 1, "$")) return false;
            const auto content = text_.substr(p + 1, q - p - 1);
            if (blank(content)) return true;
            // Keeps prices from turning into formulas: in $5-$10 the second dollar is followed by
            // a digit, and in $5 and $10 it has a space before it, so neither closes.
            return !ascii_space(content.front()) && !ascii_space(content.back()) && !(q + 1 < text_.size() && ascii_digit(text_[q + 1]));
        }
        return true;
    }

    // Looks at one position; answers where the scan goes on.
    core::Result<std::size_t> step(std::size_t p, std::size_t limit) {
        // Reached only outside a formula, because a closed one is skipped as a whole.
        if (!escaped(p) && (at(p, "\\)") || at(p, "\\]"))) {
            note(p, p + 2, "数学结束定界没有对应开头，已保留源文",
                 "A closing math delimiter has no opening delimiter; the source is preserved");
            scan_.spans.push_back({false, p, p + 2, p, p + 2, false, false});
            return p + 2;
        }
        const auto open = opening(p);
        if (!open) return p + 1;
        const std::size_t content_start = p + open->length;
        std::size_t examined = 0;
        for (std::size_t q = content_start; q + open->closing.size() <= limit; ++q) {
            ++examined;
            // Every unclosed opening searches ahead over the same bytes again; charging that work
            // bounds the total for a text full of openings.
            if (steps_ + examined > kMathScanStepLimit - 1) return markdown_too_complex();
            // An empty line ends the search for inline formulas, while display formulas may span
            // it.
            if (!open->display && (at(q, "\n\n") || at(q, "\r\n\r\n"))) break;
            if (!accepts(*open, p, q)) continue;
            steps_ += examined;
            const std::size_t end = q + open->closing.size();
            if (blank(text_.substr(content_start, q - content_start))) {
                note(p, end, "数学定界内没有内容，已保留源文", "Math delimiters are empty; the source is preserved");
                scan_.spans.push_back({false, content_start, q, p, end, open->display, false});
            } else {
                // The first pair of offsets is the content, the second the whole formula with its
                // delimiters.
                scan_.spans.push_back({true, content_start, q, p, end, open->display, false});
            }
            return end;
        }
        steps_ += examined;
        const auto after = text_.substr(content_start);
        // A dollar before a digit, or before a point and a digit as in $.50, is taken as an
        // amount: it gets no note, but its span is still recorded as invalid.
        const bool amount = open->single_dollar && ((!after.empty() && ascii_digit(after[0])) ||
                                                    (after.size() >= 2 && after[0] == '.' && ascii_digit(after[1])));
        if (!amount) {
            note(p, content_start, "数学定界未闭合，已保留源文", "Math delimiters are not closed; the source is preserved");
        }
        scan_.spans.push_back({false, content_start, content_start, p, content_start, open->display, false});
        // Goes on right after the opening delimiter, so a formula further in is still found: in
        // \(a $x$ the first delimiter is unclosed and $x$ is valid.
        return content_start;
    }

    std::string_view text_;
    std::vector<ByteRange> ranges_;
    std::vector<std::size_t> backslashes_;
    std::size_t steps_ = 0;
    MathScan scan_;
};

}  // namespace

core::Error markdown_too_complex() {
    return core::Error::budget({"文档结构过于复杂，请分段处理", "The document structure is too complex; split it into smaller parts"});
}

core::Result<MathScan> scan_math_spans(std::string_view text, std::vector<ByteRange> protected_ranges) {
    return Scanner(text, std::move(protected_ranges)).run();
}

// Replaces byte for byte, so offsets in the masked text also hold in the source. Formula content
// becomes x, line breaks included, and so cannot be read as Markdown. \(ab\) turns into $xxxx$ and
// \[ab\] into $$xx$$.
std::string mask_math_spans(std::string_view text, const std::vector<MathSpan>& spans) {
    std::string masked(text);
    for (const auto& span : spans) {
        // Skips spans that are empty, reversed or past the end of the text, which the fill could
        // not handle.
        if (span.end > masked.size() || span.start >= span.end) continue;
        std::fill(masked.begin() + static_cast<std::ptrdiff_t>(span.start), masked.begin() + static_cast<std::ptrdiff_t>(span.end), 'x');
        // An invalid span stays all x, so its delimiter does not open a formula in the masked
        // text.
        if (!span.valid) continue;
        const std::size_t width = span.display ? 2 : 1;
        // Too short to hold both delimiters without overlap; it stays all x.
        if (span.end - span.start < 2 * width) continue;
        masked.replace(span.start, width, width, '$');
        masked.replace(span.end - width, width, width, '$');
    }
    return masked;
}

}  // namespace brivanta::markdown
