#pragma once

#include <optional>
#include <vector>

#include "annotation/editor/editor.hpp"
#include "ui/painter.hpp"

// What the capture window draws over the annotations while the editor works on them: the
// selection's box and the handles a press can grip, and the marquee being dragged.
namespace brivanta::capture_window {

// The grips of the selection in document pixels: the focused object's own handles (its corners
// and edge midpoints, or its nodes), or the box of a selection of several objects; then the
// radius handles and the rotation handle. `tolerance` is the hit tolerance the presses use.
struct SelectionGrips {
    std::vector<annotation::Point> handles;
    std::optional<annotation::Rect> box;  // the selection's bounds, or the marquee
    std::optional<annotation::Point> rotation;
};
SelectionGrips selection_grips(const annotation::AnnotationEditor& editor, float tolerance);

// Paints the grips; `scale` is device (= canvas) pixels per logical pixel.
void paint_selection_grips(const SelectionGrips& grips, ui::Painter& painter, float scale);

}  // namespace brivanta::capture_window
