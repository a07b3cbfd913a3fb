#include "capture_view/activation_change.hpp"

#include <utility>
#include <variant>

#include "annotation/editor/operations.hpp"
#include "capture_view/hover_target.hpp"

namespace brivanta::capture_view {

bool capture_view_activation_changed(CaptureView& view, bool lost_activation, bool foreground, CaptureHost& host) {
    if (view.jobs.refresh() || !lost_activation || foreground) return false;
    bool changed = set_capture_hover_target(view, std::nullopt);
    changed = view.pointer.end_caret_drag() || changed;
    view.switches.drop_guides_tap();
    view.nudge.step.reset();
    view.pointer_press.drop_target_hold();
    view.pointer_press.drop_new_area_origin();
    view.nudge.end_interaction();
    view.editing.cancel_click_arm();
    view.replay.drop_first_surface_press();
    if (!view.session.activated()) return changed;
    // The area's drag would follow a pointer whose release goes elsewhere: it is put back. The
    // other gestures end with the release, which the window's pointer grab still brings here.
    if (view.pointer_press.active() && std::holds_alternative<annotation::AreaDragGesture>(view.editing.editor().gesture)) {
        annotation::editor_end_gesture(view.editing.writable_editor());
        changed = true;
    }
    changed = view.pointer_press.active() || changed;
    view.wheel.reset();
    reset_capture_view_timers(view);
    capture_view_cancel_transient(view);
    if (std::holds_alternative<std::monostate>(view.editing.editor().gesture)) host.release_pointer_capture();
    if (view.input_holds.toolbar_dragged()) {
        host.end_toolbar_drag();
        view.input_holds.end_toolbar_drag();
        changed = true;
    }
    return changed;
}

}  // namespace brivanta::capture_view
