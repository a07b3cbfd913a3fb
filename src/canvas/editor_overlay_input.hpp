#pragma once

#include "annotation/editor/editor.hpp"
#include "canvas/editing_overlays.hpp"

namespace brivanta::canvas {

// What the editing overlays show of `editor` itself: the marquee, the hovered object, the focused
// object with its selected node, the selection's box, the radius and rotation handles (`tolerance`
// in document pixels places the handles) and the outline of an open text edit. The host adds its
// own caret, pointer and palette. `ratio` is document pixels per logical pixel.
EditingOverlayInput editor_overlay_input(const annotation::AnnotationEditor& editor, float ratio, float tolerance);

}  // namespace brivanta::canvas
