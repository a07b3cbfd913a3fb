/*
 * Draws the selection and caret of a text being edited and works out where the input method's
 * window belongs. Positions arrive in window pixels and are divided by the scale factor for
 * drawing. The finished caret is multiplied back to window pixels, because the element's transform
 * and the clip both work there, and the result is divided once more for the caller.
 */
#include "canvas/text_result/text_edit_overlay.hpp"

#include <cmath>

#include <QPainter>

#include "annotation/object_geometry.hpp"
#include "annotation/text/layout.hpp"
#include "ui/painter.hpp"

namespace brivanta::canvas {

namespace {

constexpr ui::Rgba kSelectionColour{0x57, 0x96, 0xFF, 0x55};
constexpr ui::Rgba kCaretColour = ui::rgb(0x6C9FFC);
// The caret drawn when the text cannot be laid out.
constexpr float kDefaultCaretWidth = 1.5F;
constexpr float kDefaultCaretHeight = 24.0F;

ui::Bounds to_bounds(const annotation::LayoutRect& rect) {
    return {{rect.x, rect.y}, {rect.width, rect.height}};
}

// The left and top edges count as inside, the right and bottom ones do not: with x 0 and width
// 100, 99.7 floors to 99 and is in, while 100.0 is out.
bool floored_point_in(const QPointF& point, const core::DesktopRect& clip) {
    const double x = std::floor(point.x());
    const double y = std::floor(point.y());
    return x >= clip.x && x < static_cast<double>(clip.x) + clip.width && y >= clip.y &&
           y < static_cast<double>(clip.y) + clip.height;
}

} // namespace

// One matrix for a rotation about (cx, cy): the shift is the centre minus the turned centre, so
// the centre maps to itself. For a quarter turn (cos 0, sin 1) about (10, 5), dx is 15 and dy is
// -5, and (10, 5) lands on (10, 5) again.
QTransform text_object_turn(const annotation::AnnotationObject& object) {
    const auto r = annotation::annotation_rotation(object);
    const double dx = r.cx - r.cx * r.cos + r.cy * r.sin;
    const double dy = r.cy - r.cx * r.sin - r.cy * r.cos;
    return {r.cos, r.sin, -r.sin, r.cos, dx, dy};
}

std::optional<ui::Bounds> paint_text_edit_overlay(const TextEditOverlay& overlay,
                                                  ui::Painter& painter) {
    const float sf = overlay.scale_factor;
    const annotation::Point origin{overlay.origin.x / sf, overlay.origin.y / sf};
    // The element's transformation works on window pixels; drawing is in logical pixels.
    const QTransform logical =
        QTransform::fromScale(sf, sf) * overlay.transform * QTransform::fromScale(1 / sf, 1 / sf);
    QPainter& qp = painter.qpainter();
    qp.save();
    // `true` combines this with the transform already on the painter instead of replacing it; the
    // save and restore keep it from reaching later drawing.
    qp.setTransform(logical, true);
    annotation::LayoutRect caret{origin.x, origin.y, kDefaultCaretWidth, kDefaultCaretHeight};
    if (overlay.object) {
        if (auto geometry = annotation::text_annotation_geometry(*overlay.object, overlay.geometry_scale)) {
            for (const annotation::LayoutRect& rect : annotation::text_selection_rects(*geometry, overlay.selection_start,
                                                               overlay.selection_end, origin)) {
                painter.paint_quad(to_bounds(rect), kSelectionColour);
            }
            caret = annotation::text_caret_rect(*geometry, overlay.caret, origin);
        }
    }
    painter.paint_quad(to_bounds(caret), kCaretColour);
    qp.restore();

    const QRectF window_caret(caret.x * sf, caret.y * sf, caret.width * sf, caret.height * sf);
    // For a turned text this is the upright box around the slanted caret, not the caret's own
    // shape.
    const QRectF box = overlay.transform.mapRect(window_caret);
    // Only the returned box depends on the clip and the focus; the caret is already painted by
    // now. The test uses the centre, so a caret partly cut off still counts.
    if (overlay.clip && !floored_point_in(box.center(), *overlay.clip)) return std::nullopt;
    if (!overlay.focused) return std::nullopt;
    return ui::Bounds{
        {static_cast<float>(box.x() / sf), static_cast<float>(box.y() / sf)},
        {static_cast<float>(box.width() / sf), static_cast<float>(box.height() / sf)}};
}

} // namespace brivanta::canvas
