/*
 * Takes a snapshot of the view's press, popup, editor, jobs and selection as one value for the
 * selection gates, changing nothing in the view.
 */
#include "capture_view/selection_gate_facts.hpp"

#include "annotation/editor/capture_press.hpp"

namespace brivanta::capture_view {

capture::SelectionGateView selection_gate_facts(const CaptureView& view) {
    capture::SelectionGateView facts;
    facts.interaction_flags = view.pointer_press.active() || view.popup.is_open();
    facts.editor_idle = !annotation::editor_edit_busy(view.editing.editor());
    facts.pointer_busy = view.pointer_press.active();
    // The refresh is tested separately because `jobs.busy()` covers only the other three jobs.
    facts.tool_busy = view.jobs.saving() || view.jobs.recognising() || view.jobs.handing_over() || view.jobs.refresh().has_value();
    facts.selection = selection_rect(view);
    facts.image_width = canvas_width(view);
    facts.image_height = canvas_height(view);
    return facts;
}

}  // namespace brivanta::capture_view
