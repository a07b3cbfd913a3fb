/*
 * Builds the stored table state from a recognition, hands out its tab-separated text while key,
 * owner, result and panel text all still agree, and works out byte ranges for selecting and
 * copying text. Installing settles once whether the grid is usable; later lookups rely on the
 * presence of the tab-separated text alone. Returned views point into the state or text passed in,
 * so that must outlive them unchanged.
 */
#include "canvas/text_result/result_table.hpp"

#include <algorithm>

#include "ocr/table/export.hpp"

namespace brivanta::canvas {
namespace {

// UTF-8 continuation bytes are 10xxxxxx.
bool char_boundary(std::string_view text, std::size_t position) {
    // The end of the text counts as a boundary and is tested first, so no byte is read there; a
    // position past the end is not one.
    return position == text.size() ||
           (position < text.size() && (static_cast<unsigned char>(text[position]) & 0xC0) != 0x80);
}

std::size_t boundary_at_or_before(std::string_view text, std::size_t position) {
    // In "a文" the character 文 fills bytes 1 to 3, so position 2 or 3 steps back to 1, and position
    // 9 is first clamped to 4.
    position = std::min(position, text.size());
    while (!char_boundary(text, position)) --position;
    return position;
}

}  // namespace

bool table_anchors_usable(const std::vector<std::uint64_t>& anchors, std::size_t line_count) {
    // With 5 lines, {0, 2, 4} passes, {0, 2, 2} fails for the repeat and {5} for the range; an
    // empty list passes.
    for (std::size_t i = 0; i < anchors.size(); ++i)
        if (anchors[i] >= line_count || (i > 0 && anchors[i] <= anchors[i - 1])) return false;
    return true;
}

InstalledTable install_result_table(const ocr::OcrResult& recognised, const void* result_identity,
                                    const render::CaptureContentKey& key, std::uint64_t owner,
                                    const std::optional<ocr::TableRecognitionResult>& table) {
    InstalledTable installed;
    if (!table) return installed;
    ResultTableState state{.key = key, .owner = owner, .text = recognised.text, .result = result_identity};
    const bool anchors_ok = !table->covered_lines || table_anchors_usable(*table->covered_lines, recognised.lines.size());
    if (table->table && anchors_ok && ocr::validate_table_grid(*table->table)) {
        // Text, grid and anchors are stored together and only once the conversion succeeded, which
        // keeps the rule that the text is present exactly when the grid is.
        if (auto tsv = ocr::table_to_tsv(*table->table)) {
            state.tsv = std::move(*tsv);
            state.grid = table->table;
            state.anchors = table->covered_lines;
        }
    }
    // A state is installed even when the grid was dropped; lookups then find no text in it, and
    // the note still reaches the caller.
    installed.state = std::move(state);
    installed.table_present = true;
    installed.note = table->note;
    return installed;
}

std::optional<std::string_view> matching_table_text(const ResultTableState& state, const render::CaptureContentKey& key,
                                                    std::uint64_t owner, const void* result_identity,
                                                    std::string_view text) {
    // The cheap fields first, then the source, the owner, the result and last the text.
    const auto& a = state.key;
    const bool same_place = a.canvas_rect == key.canvas_rect && a.area == key.area &&
                            a.content_revision == key.content_revision && a.edit_revision == key.edit_revision &&
                            a.edit_epoch == key.edit_epoch;
    if (!same_place || !render::capture_content_key_equals(a, key) || state.owner != owner ||
        state.result != result_identity || state.text != text || !state.tsv)
        return std::nullopt;
    return std::string_view(*state.tsv);
}

bool text_is_blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

std::optional<std::string_view> text_range_to_copy(std::string_view text, std::size_t start, std::size_t end,
                                                   bool whole) {
    if (text_is_blank(text)) return std::nullopt;
    // An end past the text fails the boundary test, so substr stays in range. In "a文b", 1 to 4
    // gives 文, while 1 to 3 cuts the character and gives the whole text.
    if (whole || start >= end || !char_boundary(text, start) || !char_boundary(text, end)) return text;
    return text.substr(start, end - start);
}

TextResultSelection new_text_result_selection(std::string_view text, std::size_t anchor, std::size_t caret) {
    const std::size_t a = boundary_at_or_before(text, anchor), c = boundary_at_or_before(text, caret);
    return {std::min(a, c), std::max(a, c)};
}

}  // namespace brivanta::canvas
