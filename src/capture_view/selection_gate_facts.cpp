#include "capture_view/selection_gate_facts.hpp"

#include "annotation/editor/capture_press.hpp"

namespace brivanta::capture_view {

capture::SelectionGateView selection_gate_facts(const CaptureView& view) {
    capture::SelectionGateView facts;
    facts.interaction_flags = view.area_press.has_value() || view.open_popup != 0;
    facts.editor_idle = !annotation::editor_edit_busy(view.editor);
    facts.pointer_busy = view.area_press.has_value();
    facts.tool_busy = view.save_busy || view.recognition_busy || view.handoff_in_progress || view.refresh_job.has_value();
    facts.selection = selection_rect(view);
    facts.image_width = canvas_width(view);
    facts.image_height = canvas_height(view);
    return facts;
}

}  // namespace brivanta::capture_view
