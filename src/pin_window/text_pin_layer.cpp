/*
 * Lays out each text object, appends its text to one layer and places its lines as turned quads,
 * with spans measured as fractions of the line's width. Byte offsets count through the whole
 * joined text, so each object's text goes in before its lines are placed. Grapheme boundaries come
 * last, once the text is complete.
 */
#include "pin_window/text_pin_layer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "annotation/text/layout.hpp"
#include "ocr/graphemes.hpp"

namespace brivanta::pin_window {

namespace {

// Turns points about the centre of the object's unrotated box, clockwise on screen.
struct Turn {
    core::PointF centre;
    double cos = 1, sin = 0;
    // With y growing downwards, a quarter turn takes a point 10 right of the centre to 10 below
    // it.
    core::PointF operator()(double x, double y) const {
        const double dx = x - centre.x;
        const double dy = y - centre.y;
        return {static_cast<float>(centre.x + dx * cos - dy * sin), static_cast<float>(centre.y + dx * sin + dy * cos)};
    }
};

core::Result<void> add_object(ocr::OcrTextLayer& layer, const annotation::AnnotationObject& object) {
    // Read before the text is appended: the layout counts bytes from the object's own text, and
    // this shifts them into the layer's.
    const std::uint64_t offset = layer.text.size();
    layer.text += object.text;
    const float left = std::min(object.points[0].x, object.points[1].x);
    const float top = std::min(object.points[0].y, object.points[1].y);
    const double angle = static_cast<double>(object.rotation) * std::numbers::pi / 180.0;
    const Turn turn{{(object.points[0].x + object.points[1].x) / 2, (object.points[0].y + object.points[1].y) / 2},
                    std::cos(angle), std::sin(angle)};
    // On a failed layout the object's text is already in the layer without lines; the caller
    // returns the error and drops the layer.
    BRIVANTA_TRY(const auto layout, annotation::layout_text_annotation(object));
    for (const annotation::TextLine& line : layout.lines) {
        ocr::OcrTextLayerLine placed;
        placed.start = offset + line.start;
        placed.end = offset + line.end;
        const double x0 = left + line.x;
        const double y0 = top + line.y;
        const double x1 = x0 + line.width;
        const double y1 = y0 + line.height;
        placed.quad = {turn(x0, y0), turn(x1, y0), turn(x1, y1), turn(x0, y1)};
        const ocr::OcrQuad outline{ocr::OcrPoint{placed.quad[0].x, placed.quad[0].y}, ocr::OcrPoint{placed.quad[1].x, placed.quad[1].y},
                                   ocr::OcrPoint{placed.quad[2].x, placed.quad[2].y}, ocr::OcrPoint{placed.quad[3].x, placed.quad[3].y}};
        const std::uint64_t index = layer.lines.size();
        // `fraction` divides by the width, so a line without width is kept but gets no spans.
        if (line.width > 0) {
            const auto fraction = [&](std::size_t within) {
                // A caret at 60 on a line that starts at 10 and is 200 wide gives 0.25.
                const auto caret = annotation::caret_position_in_layout(layout, line.start + within);
                return std::clamp(static_cast<double>(caret.x - line.x) / line.width, 0.0, 1.0);
            };
            for (std::size_t i = 0; i + 1 < line.stops.size(); ++i) {
                const auto& from = line.stops[i];
                const auto& to = line.stops[i + 1];
                if (to.byte <= from.byte) continue;
                // Carets run leftwards in right-to-left text, so `a` may exceed `b`; the two are
                // put in order below.
                const double a = fraction(from.byte);
                const double b = fraction(to.byte);
                const std::uint64_t start = placed.start + from.byte;
                const std::uint64_t end = placed.start + to.byte;
                // Laid-out glyphs meet their neighbours: the same span serves finding and selecting.
                placed.spans.push_back({start, end, std::min(a, b), std::max(a, b)});
                // A stretch without width keeps its span but gets no glyph.
                if (a != b) placed.glyphs.push_back({start, end, index, ocr::GlyphSpan{outline, index, std::min(a, b), std::max(a, b)}});
            }
        }
        layer.lines.push_back(std::move(placed));
    }
    return core::ok();
}

}  // namespace

core::Result<ocr::OcrTextLayer> text_pin_text_layer(std::span<const annotation::AnnotationObject> objects) {
    ocr::OcrTextLayer layer;
    for (const auto& object : objects) {
        if (object.tool != annotation::Tool::Text || object.points.size() != 2) continue;
        // Added before the object's offset is read: after "ab", the next object's text starts at
        // 3.
        if (!layer.lines.empty()) layer.text += '\n';
        BRIVANTA_TRY_VOID(add_object(layer, object));
    }
    for (const auto boundary : ocr::grapheme_boundaries(layer.text)) layer.boundaries.push_back(boundary);
    return layer;
}

}  // namespace brivanta::pin_window
