/*
 * Builds a copy of the pin's picture for the image editor and passes it to the opener held in the
 * pin's context, which may be unset.
 */
#include "pin_window/pin_edit_copy.hpp"

#include "pin_window/pin_annotation.hpp"
#include "pin_window/pin_view.hpp"
#include "selection_finish/style.hpp"

namespace brivanta::pin_window {

PinEditorHandover pin_editor_handover(const PinView& view, annotation::Tool tool) {
    PinEditorHandover handover;
    handover.tool = tool;
    handover.finish = view.presentation().finish().value_or(selection_finish::kPlainFinish);
    const auto& current = view.content().current();
    const PinAnnotationLayer* layer = view.annotations().layer();
    const image::PixelRect whole{0, 0, current->width, current->height};
    // The editor state fits only if canvas and visible part both equal the picture's rectangle. An
    // 800x600 view of a 1920x1080 canvas fails this and goes out with its drawing flattened.
    if (layer && layer->visible == whole && layer->source.canvas == whole) {
        handover.image = *current;
        handover.editor = layer->editor;
        return handover;
    }
    handover.image = *view.output_frame();
    return handover;
}

core::Result<void> open_pin_copy_in_editor(PinView& view, annotation::Tool tool) {
    const auto& open = view.context().open_editor;
    if (!open) return core::Error::unavailable({"此进程无法打开图片编辑器", "The image editor cannot open from here"});
    return open(view.app(), pin_editor_handover(view, tool));
}

}  // namespace brivanta::pin_window
