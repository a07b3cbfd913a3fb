#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "ocr/ocr_result.hpp"

// The selectable text layer over a recognised image (a pin's or the capture window's): the
// recognised text and where each of its graphemes stands in the image, so that a pointer position
// becomes a text position and a text range becomes the quadrilaterals it covers. Positions are
// image pixels; text positions are byte offsets into the text.
namespace brivanta::ocr {

// Four corners: start-top, end-top, end-bottom, start-bottom.
using TextLayerQuad = std::array<core::PointF, 4>;

struct TextLayerRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    friend bool operator==(const TextLayerRange&, const TextLayerRange&) = default;
};

// One grapheme of a line: its bytes in the layer text and where it stands along the line, as
// fractions from the line's start edge (0) to its end edge (1).
struct TextLayerGlyph {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    double from = 0;
    double to = 0;
};

struct TextLayerLine {
    // The line's bytes in the layer text (the line break after it excluded).
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    TextLayerQuad quad{};
    std::vector<TextLayerGlyph> glyphs;
};

struct TextLayer {
    std::string text;
    std::vector<TextLayerLine> lines;
    // Every grapheme boundary of the text, 0 and the length included.
    std::vector<std::uint64_t> boundaries;
};

// The layer of a result whose text is its lines joined by "\n"; none for any other result. A line
// without a box or quad has no place in the image: its text is still selectable by range but has
// no quadrilateral.
std::optional<TextLayer> build_text_layer(const ocr::OcrResult& result);

// The engine places each grapheme where it read it, a narrow span around the character's centre
// with gaps between. For selecting, the glyphs are made to tile their line: each meets its
// neighbours half way between their centres, the first starts at the line's start edge and the
// last ends at its end edge.
std::vector<TextLayerGlyph> tile_line_glyphs(std::vector<TextLayerGlyph> glyphs);

// The quadrilaterals that [range.start, range.end) covers, line by line: one per line part, and a
// short one (5 pixels) past a line's end when its line break is selected.
std::vector<TextLayerQuad> selected_text_quads(const TextLayer& layer, TextLayerRange range);

// The bytes of the recognised grapheme under the point, if any.
std::optional<TextLayerRange> text_glyph_at(const TextLayer& layer, double x, double y);

// True when the point lies on a recognised grapheme.
bool text_layer_hit_test(const TextLayer& layer, double x, double y);

// The text position nearest to the point: the line whose band (its extent across its direction)
// holds it, else the nearest band, and the grapheme boundary nearest along that line. None for a layer without placed lines.
std::optional<std::uint64_t> text_position_at(const TextLayer& layer, double x, double y);

// The range when it is ordered, inside the text and on grapheme boundaries.
std::optional<TextLayerRange> checked_text_selection_range(const TextLayer& layer, TextLayerRange range);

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
std::optional<TextLayerSelection> move_text_layer_focus(const TextLayer& layer, TextLayerSelection selection,
                                                       TextLayerStep step);

// The caret at a text position: a quadrilateral of width 0 on the line's edge there (the caller
// draws it as wide as it likes); none for a position on no placed line.
std::optional<TextLayerQuad> text_layer_caret_quad(const TextLayer& layer, std::uint64_t position);

} // namespace brivanta::ocr
