/*
 * Gathers the view's state into one plain value for the selection gate and takes no decision
 * itself.
 */
#include "capture_window/selection_gate_facts.hpp"

#include "annotation/editor/capture_press.hpp"

namespace brivanta::capture_window {

capture::SelectionGateView selection_gate_facts(const capture_view::CaptureView& view) {
    capture::SelectionGateView facts;
    // An open popup sets this flag but not `pointer_busy`, which stands for a press on the area
    // alone.
    facts.interaction_flags = view.area_press.has_value() || view.open_popup != 0;
    facts.editor_idle = !annotation::editor_edit_busy(view.editor);
    facts.pointer_busy = view.area_press.has_value();
    // One running job of the four is enough.
    facts.tool_busy = view.save_busy || view.recognition_busy || view.handoff_in_progress || view.refresh_job.has_value();
    facts.selection = capture_view::selection_rect(view);
    facts.image_width = capture_view::canvas_width(view);
    facts.image_height = capture_view::canvas_height(view);
    return facts;
}

}  // namespace brivanta::capture_window
