#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "annotation/object.hpp"
#include "annotation/text/format.hpp"
#include "core/error.hpp"
#include "text/font.hpp"
#include "text/painter.hpp"
#include "text/shaped_line.hpp"

namespace brivanta::annotation {

// One laid-out line; coordinates in layout pixels from the top left of the text box. The caret
// stops' offsets count within the line's text.
struct TextLine {
    std::vector<text::CaretStop> stops;
    std::optional<text::ShapedLine> run;  // none for an empty line
    std::size_t start = 0;             // byte offsets into the whole text, line break excluded
    std::size_t end = 0;
    float x = 0.0F;
    float y = 0.0F;
    float width = 0.0F;
    float height = 0.0F;
};

struct LayoutRect {
    float x = 0.0F;
    float y = 0.0F;
    float width = 0.0F;
    float height = 0.0F;
};

struct CaretPosition {
    float x = 0.0F;
    float y = 0.0F;
    float height = 0.0F;
};

// The lines of a text annotation, wrapped to its box. A layout holds the process text lock for as
// long as it lives: build it, use it and drop it within one operation on one thread.
struct TextLayout {
    std::unique_lock<std::recursive_mutex> hold;
    std::vector<TextLine> lines;  // at least one
    float height = 0.0F;          // 2 × padding + the line heights
};

// Wraps the object's text to the width of its unrotated bounds with `font`.
core::Result<TextLayout> layout_text_lines(const text::Font& font, const AnnotationObject& object);
// The same with the font of the object's style.
core::Result<TextLayout> layout_text_annotation(const AnnotationObject& object);

CaretPosition caret_position_in_layout(const TextLayout& layout, std::size_t offset);
std::size_t hit_test_text_layout(const TextLayout& layout, float x, float y);
std::optional<std::pair<std::size_t, std::size_t>> line_range_at_y(const TextLayout& layout, float y);
std::vector<LayoutRect> selection_rects_in_layout(const TextLayout& layout, std::size_t start, std::size_t end);
bool text_lines_touch_band(const TextLayout& layout, float top, float bottom);
// Draws the lines near the band [top, bottom] with the painter's ink, the box origin at (x, y).
void draw_text_lines_in_band(const TextLayout& layout, text::TextPainter& painter, int x, int y, float top, float bottom);
void draw_text_lines(const TextLayout& layout, text::TextPainter& painter, int x, int y);

// A text object laid out for editing questions asked in the caller's units, where
// layout pixels = caller units × `scale`. It holds the text lock through its layout.
struct TextAnnotationGeometry {
    TextLayout layout;
    std::string text;
    float scale = 1.0F;
};

core::Result<TextAnnotationGeometry> text_annotation_geometry(const AnnotationObject& object, float scale);

// Queries in caller units; (x, y) are relative to the text box's top left. Offsets come back on
// grapheme cluster boundaries.
std::size_t text_offset_at_point(const TextAnnotationGeometry& geometry, float x, float y);
std::optional<std::pair<std::size_t, std::size_t>> text_line_range_at_point(const TextAnnotationGeometry& geometry,
                                                                            float x, float y);
// The caret (1.5 wide) and the selection's rectangles, moved by `origin`.
LayoutRect text_caret_rect(const TextAnnotationGeometry& geometry, std::size_t offset, Point origin);
std::vector<LayoutRect> text_selection_rects(const TextAnnotationGeometry& geometry, std::size_t start,
                                             std::size_t end, Point origin);

// A place where a line of laid-out text may break: a UTF-16 offset into the shaped text, and the
// text the line breaker found it in (none for a break the layout forces itself).
struct BreakCandidate {
    std::size_t position = 0;
    const text::ShapedLine* text = nullptr;
    friend bool operator==(const BreakCandidate&, const BreakCandidate&) = default;
};

// The candidates a line may really break at, in their order: those without text, all of them when
// there is no shaped text, one at the very end of the shaped text, and those on a caret stop of
// the shaped text (a cursor position the shaper allows, so no line starts inside a grapheme).
std::vector<BreakCandidate> keep_caret_stop_breaks(std::span<const BreakCandidate> candidates,
                                                   const text::ShapedLine* shaped);

}  // namespace brivanta::annotation
