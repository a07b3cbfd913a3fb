#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "ocr/ocr_result.hpp"

// Where each grapheme of a recognised text stands on the image: the text layer that find, marks
// and selection turn text ranges into quadrilaterals with. Image pixels; byte offsets into the text.
namespace brivanta::ocr {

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
    std::uint64_t start = 0, end = 0;
    // The whole line turns about (centre_x, centre_y) by the angle of this cosine and sine.
    float centre_x = 0, centre_y = 0;
    double cos = 1, sin = 0;
    std::vector<GlyphLocation> glyphs;
};

struct OcrTextLayer {
    std::string text;
    std::vector<OcrTextLayerLine> lines;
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

// The layer of a result whose text is its lines joined by "\n"; none for any other. A line with
// no quad or box keeps its byte range and has no glyphs.
std::optional<OcrTextLayer> build_ocr_text_layer(const OcrResult& result);

// The four corners of a glyph before its line's turn: a span's unit-square images of (a,0), (b,0),
// (b,1), (a,1); a box's corners. None when a span's line quad has no homography.
std::optional<OcrQuad> glyph_quad(const GlyphLocation& glyph);

// Moves every coordinate of the layer by (dx, dy).
void offset_ocr_text_layer(OcrTextLayer& layer, float dx, float dy);

}  // namespace brivanta::ocr
