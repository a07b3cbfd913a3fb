#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"
#include "text/canvas.hpp"
#include "text/font.hpp"
#include "text/shaped_line.hpp"
#include "text/span_style.hpp"
#include "text/transform.hpp"

namespace brivanta::text {

// How text is set inside a box by `draw_in_box`.
enum class BoxLayout {
    centred_line,   // one line, centred both ways
    top_left_lines, // lines split at line feeds, from the top-left corner
};

// How `draw_text_box` fits text to its box's width.
enum class BoxLines {
    wrapped,         // broken to the width (half a pixel to spare)
    one_line,        // one line, however long
    one_line_elided, // one line cut with "…" to fit
    one_line_elided_middle, // one line cut in the middle with "…" (a path keeps both ends)
};

// A text box drawn line by line: each line is `line_height` tall with the font's ascent and
// descent centred in it.
struct TextBox {
    core::PointF origin; // top-left corner
    float width = 0;
    float line_height = 0;
    BoxLines lines = BoxLines::wrapped;
};

// The Qt painter behind a TextPainter, and whether the TextPainter owns it.
struct PainterState;

// Draws text with one ink, antialiased, through a transform. Painting ends when the painter is
// destroyed; only then does the canvas hold every pixel.
class TextPainter {
public:
    TextPainter(GlyphCanvas& canvas, image::BgraColour ink, const Transform& transform = {});
    // Over a painter of text/'s own making (see text/qt_painter.hpp).
    explicit TextPainter(std::unique_ptr<PainterState> state);
    TextPainter(TextPainter&&) noexcept;
    TextPainter& operator=(TextPainter&&) noexcept;
    ~TextPainter();

    // The line with the top-left corner of its line box at `origin`.
    void draw_line(const ShapedLine& line, core::Point<double> origin);
    // The text set inside `box` with the font's own line spacing.
    void draw_in_box(const Font& font, std::string_view text, const core::Rect<double>& box,
                     BoxLayout layout);
    // One copy of a line of text at each origin (in that order), each turned by `degrees`
    // (clockwise on screen) about its origin, which is the top-left corner of the line.
    void draw_turned_copies(const Font& font, std::string_view text,
                            std::span<const core::Point<double>> origins, double degrees);
    // The text line by line at the box's line height, as interface text elements are drawn, with
    // each span's background under it and each span's line over it.
    void draw_text_box(const Font& font, std::string_view text, const TextBox& box,
                       std::span<const TextSpanStyle> spans = {});

private:
    std::unique_ptr<PainterState> state_;
};

} // namespace brivanta::text
