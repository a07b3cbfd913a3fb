/*
 * Splits a text into line spans, groups the spans into paragraphs by finding which line feeds the
 * layout's copy replaces, and builds copy records for a translated result from a plan. Grouping
 * needs spans taken from the layout's own text, in order, because each span's end is compared with
 * line feed offsets in it.
 */
#include "ocr/text_paragraphs.hpp"

#include <algorithm>

#include "core/invariant.hpp"

namespace brivanta::ocr {

// Line feeds belong to no span: "a\n\nb" gives 0 to 1, 2 to 2 and 3 to 4, and an empty text gives
// the single span 0 to 0.
std::vector<TextLineSpan> text_line_spans(std::string_view text) {
    std::vector<TextLineSpan> spans;
    std::uint64_t start = 0;
    for (std::uint64_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        spans.push_back({start, i});
        start = i + 1;
    }
    spans.push_back({start, text.size()});
    return spans;
}

namespace {

// The offsets of the line feeds the layout's copy replaces: the last byte of every substituted,
// non-empty display span.
std::vector<std::uint64_t> soft_breaks(const OcrTextLayout& layout) {
    std::vector<std::uint64_t> breaks;
    auto copy = copy_text_for_ocr_range(layout, 0, layout.text.size(), true);
    // With no copy there are no soft breaks, so every line becomes its own paragraph.
    if (!copy) return breaks;
    for (const auto& segment : copy->segments) {
        if (segment.substituted && segment.display_end > segment.display_start) breaks.push_back(segment.display_end - 1);
    }
    // The grouping looks offsets up by binary search.
    std::ranges::sort(breaks);
    return breaks;
}

std::string paragraph_text(const OcrTextLayout& layout, std::uint64_t start, std::uint64_t end) {
    if (auto copy = copy_text_for_ocr_range(layout, start, end, true)) return std::move(copy->text);
    return layout.text.substr(start, end - start);
}

}  // namespace

std::vector<TextParagraph> group_text_paragraphs(const OcrTextLayout& layout, std::span<const TextLineSpan> lines) {
    std::vector<TextParagraph> paragraphs;
    const auto breaks = soft_breaks(layout);
    std::size_t first = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        if (!last && std::ranges::binary_search(breaks, lines[i].end)) continue;
        paragraphs.push_back({first, i + 1, paragraph_text(layout, lines[first].start, lines[i].end)});
        first = i + 1;
    }
    return paragraphs;
}

std::optional<std::vector<ParagraphCopyRecord>> paragraph_copy_records(std::span<const SourceLine> lines,
                                                                       std::span<const std::string> pieces,
                                                                       std::span<const ParagraphPlanEntry> plan) {
    std::vector<ParagraphCopyRecord> records;
    for (const auto& entry : plan) {
        const bool lines_fit = entry.first_line < entry.end_line && entry.end_line <= lines.size();
        const bool pieces_fit = entry.first_piece <= entry.end_piece && entry.end_piece <= pieces.size();
        // Must precede the indexing below: it makes `end_line` at least 1, so `end_line - 1`
        // cannot wrap. An empty piece range is allowed and leaves the translation empty. One bad
        // entry discards the records already built.
        if (!core::invariant_holds(lines_fit && pieces_fit, "段落计划超出行或译文片段")) return std::nullopt;
        ParagraphCopyRecord record;
        record.start = lines[entry.first_line].span.start;
        record.end = lines[entry.end_line - 1].span.end;
        for (std::size_t k = entry.first_line; k < entry.end_line; ++k) {
            if (k > entry.first_line) record.text += '\n';
            record.text += lines[k].text;
        }
        for (std::size_t k = entry.first_piece; k < entry.end_piece; ++k) {
            if (k > entry.first_piece) record.translation += "\n\n";
            record.translation += pieces[k];
        }
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace brivanta::ocr
