#pragma once

#include <cstdint>
#include <memory>

#include "annotation/editor/editor.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "pin/pin_capture_source.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin_window/pin_adjustment_history.hpp"
#include "render/scene.hpp"
#include "ui/box_model.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// Drawing on a pin: an annotation layer (the annotation editor over the pin's current frame) that
// the pin's pointer drives while it is in annotation mode, flattened into the pin image before an
// image adjustment, and the content snapshots that make such a flatten undoable. Undo and redo
// walk the layer's own history, then the adjustments, then the snapshots, one step per press.
namespace brivanta::pin_window {

class PinView;

// The annotations over one content of the pin.
struct PinAnnotationLayer {
    annotation::AnnotationEditor editor;
    render::SceneSource source;
    render::SharedScene scene;
    // The part of the layer's canvas the pin shows: the whole canvas, or for a pin handed over by
    // a capture the selection inside the full frozen capture, which its tools still sample around.
    image::PixelRect visible;
    // The visible part with the annotations drawn over it; none while the layer shows nothing yet.
    std::shared_ptr<const image::BgraImage> frame;
};

// A layer over `frame` holding a restored document (its objects and history), with its drawing
// rendered.
core::Result<std::shared_ptr<PinAnnotationLayer>> pin_annotation_layer_with(
    const std::shared_ptr<const image::BgraImage>& frame, annotation::AnnotationDocument document);

// A layer over a capture's full frozen source holding the capture's document, showing the part
// the metadata names as the content. The document must have the size of the whole source.
core::Result<std::shared_ptr<PinAnnotationLayer>> pin_capture_annotation_layer(
    const pin::PinCaptureSource& source, const pin::CaptureSourceMetadata& metadata,
    annotation::AnnotationDocument document);

// Whether the layer holds anything a record must keep: objects, or steps to undo or redo.
bool pin_annotation_layer_has_content(const PinAnnotationLayer& layer);

// Whether the layer takes drawing input now: in annotation mode, with the annotations shown and
// the pin unlocked. Locking (by the user or by a control request) turns it off, and unlocking
// brings it back only as far as these allow.
bool pin_annotation_takes_input(const PinView& view);

// An annotation edit is under way on the layer: a pointer gesture, an open text edit, a lasso
// outline or the watermark's input. Zooms, the pin's editing keys and colour picking wait for it.
bool pin_annotation_edit_in_progress(const PinView& view);

// Completes the LocalFill being drawn on the layer (its fill computed over the layer's committed
// objects) and draws the layer anew; nothing to do without a layer or such a fill.
core::Result<void> complete_pin_local_fill(PinView& view);

// The layer ready for output and for leaving annotation mode: the local fill completed, the
// pending gesture and the open text edit committed, the pointer released. Without a layer the
// pin is always ready.
core::Result<void> pin_annotation_output_ready(PinView& view);

// Makes sure the layer exists (over the current frame) and puts the pin in annotation mode.
core::Result<void> pin_enter_annotation_edit(PinView& view);

// Draws the layer's objects over its content again (its objects or their style changed).
void redraw_pin_annotations(PinView& view, ui::Window& window);

// The pointer in annotation mode (window points in logical pixels); true when the layer took it.
bool pin_annotation_press(PinView& view, ui::Window& window, ui::Point at, bool shift);
bool pin_annotation_move(PinView& view, ui::Window& window, ui::Point at);
bool pin_annotation_release(PinView& view, ui::Window& window, ui::Point at);

// Before the drawing leaves the pin (a copy, a duplicate, a hide, a lock...): the layer's
// unfinished gesture and open text edit become steps, and the layer is drawn anew. Refused with
// "局部填充尚未准备完成" while a local fill still waits for its fill. Nothing to do without a layer.
core::Result<void> ensure_pin_annotation_output_ready(PinView& view, ui::Window& window);

// Before an image adjustment: the annotations become part of the pin image, the content before
// becomes an undo snapshot, the layer goes. Nothing happens without annotations.
core::Result<void> flatten_pin_annotations(PinView& view, ui::Window& window);

// One undo or redo step over the three histories; false when the adjustments take it.
bool step_pin_history(PinView& view, ui::Window& window, bool redo);

}  // namespace brivanta::pin_window
