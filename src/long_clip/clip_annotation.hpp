#pragma once

#include <cstdint>
#include <optional>

#include "annotation/object.hpp"
#include "long_clip/clip_input.hpp"

// Drawing on the long image in the clip editor: with a tool other than Clip, a press on the image
// goes to the annotation editor of the view's document. Annotations live in the pixels of the
// original (unclipped) image, so scrolling, zooming, cutting or restoring bands never moves
// them; a mark inside a band that is cut away is hidden with it. Positions are device pixels of
// the window, as for the clip gestures.
namespace brivanta::long_clip {

// The original-image point under a window point; outside the image the distance past the edge
// is kept, so a drag beyond the edge keeps growing the shape. None without a shown clip.
std::optional<annotation::Point> clip_document_point(const LongClipView& view, core::PointF window);

// A press the clip gestures left alone (the window tries `clip_pointer_down` first): taken by the
// annotation editor when a drawing or selecting tool is chosen, the left button is pressed on
// the image, Space is not held and no clip gesture runs. `clicks` 2 is a double click (a text
// opened, a polyline finished, a group entered); `control` toggles an object with Select.
ClipInputOutcome clip_annotation_press(LongClipView& view, const ClipPointer& pointer, bool control, std::uint64_t clicks);

// The annotation gesture follows the pointer; false while none is pending. A polyline being
// placed point by point follows it without a held button.
bool clip_annotation_move(LongClipView& view, const ClipPointer& pointer);

// The release of the annotation gesture's drag: committed as one step of the clip's history, or
// kept open (a polyline, an arrow waiting for its end). False while nothing was pending.
bool clip_annotation_release(LongClipView& view, const ClipPointer& pointer);

// The annotation editor has a gesture pending.
bool clip_annotation_gesture_pending(const LongClipView& view);

}  // namespace brivanta::long_clip
