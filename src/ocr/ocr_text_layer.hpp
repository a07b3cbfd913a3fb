#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "core/geometry.hpp"
#include "ocr/ocr_result.hpp"

// Where each grapheme of a recognised text (or of a text pin's own text) stands on the image: the
// one text layer that find, marks and selection turn text ranges into quadrilaterals with, for the
// capture window and pins alike. Image pixels; byte offsets into the text.
namespace brivanta::ocr {

// Four corners: start-top, end-top, end-bottom, start-bottom.
using TextLayerQuad = std::array<core::PointF, 4>;

// One grapheme of a line for selecting: its bytes in the layer text and where it stands along the
// line, as fractions from the line's start edge (0) to its end edge (1).
struct TextLayerGlyph {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    double from = 0;
    double to = 0;
};

// A grapheme placed along its line's quad, from fraction `a` to `b` of the line's length.
struct GlyphSpan {
    OcrQuad line_quad{};
    std::uint64_t line_index = 0;
    double a = 0, b = 0;
};

// A grapheme placed as an upright box; `half_turn` lists its corners from the bottom-right.
struct GlyphBox {
    float x = 0, y = 0, width = 0, height = 0;
    bool half_turn = false;
};

struct GlyphLocation {
    std::uint64_t start = 0, end = 0;
    std::uint64_t line_index = 0;
    std::variant<GlyphSpan, GlyphBox> place;
};

struct OcrTextLayerLine {
    // The line's bytes in the layer text (the line break after it excluded).
    std::uint64_t start = 0, end = 0;
    // The whole line turns about (centre_x, centre_y) by the angle of this cosine and sine.
    float centre_x = 0, centre_y = 0;
    double cos = 1, sin = 0;
    // Where each grapheme was read (find and marks outline exactly that).
    std::vector<GlyphLocation> glyphs;
    // The line's quad, all zero for a line with no place in the image: its text is still
    // selectable by range but has no quadrilateral.
    TextLayerQuad quad{};
    // The graphemes widened to tile the line, for pointing and selecting between them.
    std::vector<TextLayerGlyph> spans;
};

struct OcrTextLayer {
    std::string text;
    std::vector<OcrTextLayerLine> lines;
    // Every grapheme boundary of the text, 0 and the length included.
    std::vector<std::uint64_t> boundaries;
};

// The quad a line's text stands in: its own quad, else its box; none without either.
std::optional<OcrQuad> line_text_quad(const OcrLine& line);

// One grapheme of a line: bytes of the line text and fractions along the line, untiled.
struct LineGraphemeSpan {
    std::uint64_t start = 0, end = 0;
    double from = 0, to = 0;
};

// The engine's own grapheme positions when the line kept them and they still match it, else the
// graphemes spread evenly along the line.
std::vector<LineGraphemeSpan> line_grapheme_spans(const OcrResult& result, std::size_t line_index);

// The engine places each grapheme where it read it, a narrow span around the character's centre
// with gaps between. For selecting, the glyphs are made to tile their line: each meets its
// neighbours half way between their centres, the first starts at the line's start edge and the
// last ends at its end edge.
std::vector<TextLayerGlyph> tile_line_glyphs(std::vector<TextLayerGlyph> glyphs);

// The layer of a result whose text is its lines joined by "\n"; none for any other. A line with
// no quad or box keeps its byte range and has no glyphs.
std::optional<OcrTextLayer> build_ocr_text_layer(const OcrResult& result);

// The four corners of a glyph before its line's turn: a span's unit-square images of (a,0), (b,0),
// (b,1), (a,1); a box's corners. None when a span's line quad has no homography.
std::optional<OcrQuad> glyph_quad(const GlyphLocation& glyph);

// Moves every coordinate of the layer by (dx, dy).
void offset_ocr_text_layer(OcrTextLayer& layer, float dx, float dy);

}  // namespace brivanta::ocr
