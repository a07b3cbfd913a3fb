#include "capture_window/hover_feedback.hpp"

#include <algorithm>
#include <chrono>

namespace brivanta::capture_window {

std::optional<capture_view::HoverFrame> HoverFeedback::frame(detection::CaptureControlSelection& selection,
                                                             bool offered, detection::ControlInstant now) {
    if (!offered) {
        selection.feedback().reset_control_hover();
        return std::nullopt;
    }
    const auto drawn = selection.update_hover_feedback();
    if (const auto deadline = selection.feedback().next_feedback_deadline()) schedule_repaint(*deadline, now);
    if (!drawn) return std::nullopt;
    // A moving frame (or a held one) is drawn again on the next frame until it settles.
    if (drawn->animating) window_.on_next_frame([](ui::Window& window) { window.refresh(); });
    return capture_view::HoverFrame{drawn->rectangle, drawn->label};
}

// One timer: a deadline later than the one waiting is left to the repaint that one brings, which
// asks the feedback again.
void HoverFeedback::schedule_repaint(detection::FeedbackInstant deadline, detection::ControlInstant now) {
    if (waiting_ && *waiting_ <= deadline) return;
    waiting_ = deadline;
    // At least a millisecond, so that a deadline already due never spins the loop; the feedback's
    // deadlines lie at most a second ahead.
    const auto delay = std::clamp<std::int64_t>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count(), 1, 1000);
    repaint_ = ui::timer_once(static_cast<int>(delay), [this, deadline] {
        if (waiting_ == deadline) waiting_.reset();
        window_.refresh();
    });
}

}  // namespace brivanta::capture_window
