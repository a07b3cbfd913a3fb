#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QTransform>

#include "core/geometry.hpp"
#include "ui/box_model.hpp"

namespace brivanta::ui {
class Painter;
}

// The recognised-text highlights of the capture window's text overlay: the quads of each line in
// the line's colour, and the two-colour outline round the word under the caret. Positions are
// image pixels; `transform` maps them to window device pixels, and painting divides by the window
// scale factor (the painter works in logical pixels).
namespace brivanta::canvas {

using Quad = std::array<core::PointF, 4>;

struct QuadLine {
    std::vector<Quad> quads;
    ui::Rgba colour;
    // Stroked 1.5 px wide round each quad after its fill, when set.
    std::optional<ui::Rgba> outline{};
};

// Each quad filled as one closed four-sided path in its line's colour (and outlined when the line
// has an outline colour).
void paint_text_quads(const std::vector<QuadLine>& lines, const QTransform& transform, float scale_factor,
                      ui::Painter& painter);

// The rectangle (turned with the transform) stroked 4 px wide in `outer`, then 2 px in `inner`.
void paint_double_outline(const core::RectF& rect, const QTransform& transform, float scale_factor,
                          ui::Rgba outer, ui::Rgba inner, ui::Painter& painter);

}  // namespace brivanta::canvas
