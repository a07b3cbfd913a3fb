/*
 * Turns quads and rectangles in image pixels into closed paths in logical window pixels and hands
 * them to the painter. Both entry points share one path builder, which maps each corner
 * separately, so a rotating transform gives a turned shape and not its upright bounding box.
 */
#include "canvas/text_result/text_layer_paint.hpp"

#include <cmath>

#include "ui/painter.hpp"

namespace brivanta::canvas {
namespace {

// The closed path through the quad's corners, in logical window pixels.
ui::Path quad_path(const Quad& quad, const QTransform& transform, float scale_factor) {
    // A zero, negative or non-finite scale counts as 1, since every corner is divided by it. At
    // scale 1.5 a corner mapped to x 300 is drawn at 200.
    const float s = std::isfinite(scale_factor) && scale_factor > 0 ? scale_factor : 1.0f;
    ui::Path path;
    for (std::size_t i = 0; i < quad.size(); ++i) {
        const QPointF p = transform.map(QPointF(quad[i].x, quad[i].y));
        const ui::Point logical{static_cast<float>(p.x()) / s, static_cast<float>(p.y()) / s};
        if (i == 0) {
            path.move_to(logical);
        } else {
            path.line_to(logical);
        }
    }
    return path.close();
}

}  // namespace

void paint_text_quads(const std::vector<QuadLine>& lines, const QTransform& transform, float scale_factor,
                      ui::Painter& painter) {
    for (const QuadLine& line : lines) {
        for (const Quad& quad : line.quads) {
            const ui::Path path = quad_path(quad, transform, scale_factor);
            painter.fill_path(path, line.colour);
            if (line.outline) painter.stroke_path(path, *line.outline, 1.5F);
        }
    }
}

void paint_double_outline(const core::RectF& rect, const QTransform& transform, float scale_factor,
                          ui::Rgba outer, ui::Rgba inner, ui::Painter& painter) {
    // The corners must follow the rectangle's edge in turn; swapping two neighbours would make the
    // sides cross.
    const Quad corners{core::PointF{rect.x, rect.y}, core::PointF{rect.x + rect.width, rect.y},
                       core::PointF{rect.x + rect.width, rect.y + rect.height},
                       core::PointF{rect.x, rect.y + rect.height}};
    const ui::Path path = quad_path(corners, transform, scale_factor);
    // Both strokes run along the same path, so the narrower one leaves (4 - 2) / 2 = 1 px of
    // `outer` visible on each side. In the other order the wide stroke would go over the narrow
    // one.
    painter.stroke_path(path, outer, 4);
    painter.stroke_path(path, inner, 2);
}

}  // namespace brivanta::canvas
