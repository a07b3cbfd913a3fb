/*
 * Stateless tests that read the view's parts afresh at each call; view_settled and pointer_busy
 * both build on pointer_held, so a new condition there reaches both.
 */
#include "capture_view/state/view_gates.hpp"

#include "capture_view/capture_view.hpp"

namespace brivanta::capture_view {

bool pointer_held(const CaptureView& view) { return view.pointer_press.active() || view.input_holds.toolbar_dragged(); }

bool composing_in_open_text(const CaptureView& view) { return view.editing.editor().text_edit && view.input_holds.composing(); }

bool view_settled(const CaptureView& view) {
    return !pointer_held(view) && !view.popup.is_open() && !view.jobs.busy() && !view.input_holds.keyboard_elsewhere();
}

bool pointer_busy(const CaptureView& view) { return view.jobs.recognising() || pointer_held(view); }

// Asks for the toolbar drag alone instead of pointer_held, so a press of the view's own does not
// by itself block the wheel.
bool wheel_blocked(const CaptureView& view) {
    return view.jobs.busy() || view.popup.is_open() || view.input_holds.toolbar_dragged();
}

}  // namespace brivanta::capture_view
