#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bilingual_text.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/table/grid.hpp"
#include "ocr/table/recognition.hpp"
#include "render/capture_content_key.hpp"

// The table part of the shown text result, and the texts the capture window copies from a
// recognition: both must be what the user sees for the capture on screen.
namespace brivanta::canvas {

// The table of the shown text result: what it was made for, and the grid when it passed the
// checks (with its tab-separated text and the OCR line anchors it was built from).
struct ResultTableState {
    render::CaptureContentKey key;
    std::uint64_t owner = 0;
    std::string text;                       // the recognised text it came from
    std::optional<std::string> tsv{};       // present exactly when `grid` is
    std::optional<ocr::TableGrid> grid{};
    std::optional<std::vector<std::uint64_t>> anchors{};
    const void* result = nullptr;           // the text result it belongs to, by identity
    // The view's result counter when the table was installed or last carried across a full-text
    // edit toggle (the caller sets it).
    std::uint64_t stamp = 0;
};

struct InstalledTable {
    std::optional<ResultTableState> state;  // none without a table result
    bool table_present = false;
    std::optional<core::BilingualText> note;  // the table result's note, for the caller to show
};

// Whether a table's line anchors rise strictly and stay below the result's line count.
bool table_anchors_usable(const std::vector<std::uint64_t>& anchors, std::size_t line_count);

// Installs the table part of a recognised result shown as `result_identity`. The grid is kept only
// when its line anchors (if any) rise strictly and stay below the result's line count and the grid
// itself is valid; otherwise it is dropped with its anchors and the rest is kept.
InstalledTable install_result_table(const ocr::OcrResult& recognised, const void* result_identity,
                                    const render::CaptureContentKey& key, std::uint64_t owner,
                                    const std::optional<ocr::TableRecognitionResult>& table);

// The state's tab-separated text when it still belongs to the key (canvas placement, area and
// revisions, then the source), the owner, the very same text result and, byte for byte, the text
// now in the panel; none on any difference or without a kept grid.
std::optional<std::string_view> matching_table_text(const ResultTableState& state, const render::CaptureContentKey& key,
                                                    std::uint64_t owner, const void* result_identity,
                                                    std::string_view text);

// Whether the text is empty after trimming white space (such a text is never copied).
bool text_is_blank(std::string_view text);

// What a copy of the range [start, end) of `text` puts on the clipboard: none for a text that is
// blank; the whole text when `whole` is set or the range is empty, reversed or not on character
// boundaries; else the range.
std::optional<std::string_view> text_range_to_copy(std::string_view text, std::size_t start, std::size_t end,
                                                   bool whole);

// A text result's selection: both positions moved back to the character boundary at or before
// them (past the end: the length), ordered.
struct TextResultSelection {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const TextResultSelection&, const TextResultSelection&) = default;
};
TextResultSelection new_text_result_selection(std::string_view text, std::size_t anchor, std::size_t caret);

}  // namespace brivanta::canvas
