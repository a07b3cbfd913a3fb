#pragma once

#include <optional>

#include "capture_view/capture_view.hpp"
#include "detection/capture_control_selection.hpp"
#include "ui/executor.hpp"
#include "ui/window.hpp"

// The frame the capture window draws around what the pointer hovers before an area exists. The
// control selection's feedback steadies it (debounce, linger, animation, hold) apart from the
// rectangle a click selects; this side keeps the one repaint timer that ends a debounce or a
// linger on time without input, and asks for the next frame while the frame moves.
namespace brivanta::capture_window {

class HoverFeedback {
public:
    // `window` must outlive this object.
    explicit HoverFeedback(ui::Window& window) : window_(window) {}
    HoverFeedback(const HoverFeedback&) = delete;
    HoverFeedback& operator=(const HoverFeedback&) = delete;

    // One frame of the window: steps the feedback of `selection` at `now` and returns what to
    // draw. Without `offered` (the window shows no hover targets now) the feedback forgets its
    // frame and nothing is drawn.
    std::optional<capture_view::HoverFrame> frame(detection::CaptureControlSelection& selection, bool offered,
                                                  detection::ControlInstant now);

private:
    void schedule_repaint(detection::FeedbackInstant deadline, detection::ControlInstant now);

    ui::Window& window_;
    ui::Task repaint_;
    std::optional<detection::FeedbackInstant> waiting_;
};

}  // namespace brivanta::capture_window
