#pragma once

#include <cstddef>
#include <optional>

#include <QTransform>

#include "annotation/object.hpp"
#include "render/raster.hpp"
#include "ui/box_model.hpp"

namespace brivanta::ui {
class Painter;
}

namespace brivanta::canvas {

// What the capture window's text-edit overlay element carries to draw the caret and selection of
// the text being edited. It keeps the edited object rather than its layout: a layout holds the
// process text lock, so it is built while painting and dropped before the paint step returns.
struct TextEditOverlay {
    std::optional<annotation::AnnotationObject> object; // none: only a default caret at the origin
    float geometry_scale = 1.0F;            // layout pixels per logical pixel
    std::size_t selection_start = 0;
    std::size_t selection_end = 0;
    std::size_t caret = 0;
    std::optional<core::DesktopRect> clip; // window pixels
    ui::Point origin;                       // the text box's top left, window pixels
    float scale_factor = 1.0F;              // window pixels per logical pixel
    QTransform transform;                   // the element's transformation, window pixels
    bool focused = false;                   // the element's focus handle holds the focus
};

// The turn of a text object about its box's centre, in the pixels of its document.
QTransform text_object_turn(const annotation::AnnotationObject& object);

// Paints the selection and the caret in logical pixels. Returns where the input method's
// candidate window goes (the caret's box, logical window coordinates) while the element is
// focused and the caret lies inside the clip; the element hands it to its text input handler.
std::optional<ui::Bounds> paint_text_edit_overlay(const TextEditOverlay& overlay,
                                                  ui::Painter& painter);

} // namespace brivanta::canvas
