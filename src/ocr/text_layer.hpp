#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ocr/ocr_text_layer.hpp"

// Selecting on the text layer (a pin's or the capture window's): a pointer position becomes a text
// position and a text range becomes the quadrilaterals it covers, over the lines' tiled spans.
// Positions are image pixels; text positions are byte offsets into the text.
namespace brivanta::ocr {

struct TextLayerRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    friend bool operator==(const TextLayerRange&, const TextLayerRange&) = default;
};

// The quadrilaterals that [range.start, range.end) covers, line by line: one per line part, and a
// short one (5 pixels) past a line's end when its line break is selected.
std::vector<TextLayerQuad> selected_text_quads(const OcrTextLayer& layer, TextLayerRange range);

// The bytes of the recognised grapheme under the point, if any.
std::optional<TextLayerRange> text_glyph_at(const OcrTextLayer& layer, double x, double y);

// True when the point lies on a recognised grapheme.
bool text_layer_hit_test(const OcrTextLayer& layer, double x, double y);

// The text position nearest to the point: the line whose band (its extent across its direction)
// holds it, else the nearest band, and the grapheme boundary nearest along that line. None for a layer without placed lines.
std::optional<std::uint64_t> text_position_at(const OcrTextLayer& layer, double x, double y);

// The range when it is ordered, inside the text and on grapheme boundaries.
std::optional<TextLayerRange> checked_text_selection_range(const OcrTextLayer& layer, TextLayerRange range);

// How the keyboard moves the focus end of a selection.
enum class TextLayerStep : std::uint8_t { previous_char, next_char, previous_line, next_line, line_start, line_end };

// The anchor and focus of a keyboard selection.
struct TextLayerSelection {
    std::uint64_t anchor = 0;
    std::uint64_t focus = 0;
    friend bool operator==(const TextLayerSelection&, const TextLayerSelection&) = default;
};

// The selection after one step of its focus; none when the focus cannot move that way (the start
// or end of the text, the first or last line).
std::optional<TextLayerSelection> move_text_layer_focus(const OcrTextLayer& layer, TextLayerSelection selection,
                                                       TextLayerStep step);

// The caret at a text position: a quadrilateral of width 0 on the line's edge there (the caller
// draws it as wide as it likes); none for a position on no placed line.
std::optional<TextLayerQuad> text_layer_caret_quad(const OcrTextLayer& layer, std::uint64_t position);

} // namespace brivanta::ocr
