#pragma once

#include "annotation/editor/editor.hpp"
#include "image/pixel_rect.hpp"

namespace brivanta::capture_window {

// Hands a screen-sized capture area to the annotation editor. Refused (false) when the area does
// not fit the editor's canvas or is already the editor's area. The smart-mosaic tool keeps working
// on the new area; every other tool ends its gestures and text editing and returns to selection.
// Kept apart from the screen layout so that programs capturing to a file never link the editor.
bool apply_capture_area(annotation::AnnotationEditor& editor, const image::PixelRect& rect);

}  // namespace brivanta::capture_window
