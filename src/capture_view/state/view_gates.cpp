#include "capture_view/state/view_gates.hpp"

#include "capture_view/capture_view.hpp"

namespace brivanta::capture_view {

bool pointer_held(const CaptureView& view) { return view.pointer_press.active() || view.toolbar_drag; }

bool input_elsewhere(const CaptureView& view) { return view.text_caret.composing || view.watermark_field_focused; }

bool composing_in_open_text(const CaptureView& view) { return view.editor.text_edit && view.text_caret.composing; }

bool view_settled(const CaptureView& view) {
    return !pointer_held(view) && !view.popup.is_open() && !view.jobs.busy() && !input_elsewhere(view);
}

bool pointer_busy(const CaptureView& view) { return view.jobs.recognising() || pointer_held(view); }

bool wheel_blocked(const CaptureView& view) { return view.jobs.busy() || view.popup.is_open() || view.toolbar_drag; }

}  // namespace brivanta::capture_view
