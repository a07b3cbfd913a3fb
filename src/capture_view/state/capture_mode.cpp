/*
 * Picks the keyboard's mode by falling through three functions, each testing its own conditions
 * and passing the rest down. The order of the tests is therefore the priority: a refresh with a
 * popup open gives Refreshing.
 */
#include "capture_view/state/capture_mode.hpp"

#include "capture_view/capture_view.hpp"
#include "capture_view/state/view_gates.hpp"

namespace brivanta::capture_view {

CaptureMode capture_mode(const CaptureView& view) {
    if (view.input_holds.watermark_focused()) return TypingWatermark{};
    if (composing_in_open_text(view)) return ComposingText{};
    if (view.jobs.refresh()) return Refreshing{};
    if (view.input_holds.toolbar_dragged()) return DraggingToolbar{};
    return mode_beneath_toolbar_drag(view);
}

// Does not look at the drag flag, so it can be asked while the toolbar is still dragged.
CaptureMode mode_beneath_toolbar_drag(const CaptureView& view) {
    if (view.jobs.handing_over()) return HandingOver{};
    if (view.jobs.saving()) return Saving{};
    if (view.popup.is_open()) return InPopup{};
    return mode_beneath_popup(view);
}

CaptureMode mode_beneath_popup(const CaptureView& view) {
    if (view.editing.editor().text_edit) return EditingText{};
    return OnCanvas{};
}

}  // namespace brivanta::capture_view
