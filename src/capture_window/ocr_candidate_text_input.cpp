/*
 * Turns presses, wheel turns and paints of the candidate text into calls on the capture view, and
 * asks the host for a redraw when such a call returns true. A press starts the drag, and each
 * paint during the drag registers the listener that follows it to the release. The callbacks hold
 * `view`, `host` and, for the press, `window` by reference, so these must outlive the returned
 * events.
 */
#include "capture_window/ocr_candidate_text_input.hpp"

#include <string>

#include "capture_view/recognition/capture_ocr_candidate_input.hpp"

namespace brivanta::capture_window {

namespace {

// Must equal the id the candidate view gives its text element, since the pointer is captured by
// this id.
constexpr std::string_view kTextId = "ocr-local-candidate-text";

capture_view::CandidateScreen screen_of(const ui::Window& window) {
    return {{window.viewport_size().width, window.viewport_size().height}, window.scale_factor()};
}

}  // namespace

CandidateTextEvents candidate_text_events(capture_view::CaptureView& view, capture_view::CaptureHost& host,
                                          ui::Window& window) {
    CandidateTextEvents events;
    events.press = [&view, &host, &window](const void* request, core::PointF point) {
        // The text holds the pointer until the release, so that the drag is the text's wherever it goes.
        window.capture_pointer(std::string(kTextId));
        if (capture_view::press_candidate_text(view, request, point, screen_of(window),
                                               capture_view::CandidateClock::now(), host)) {
            host.redraw();
        } else {
            // The press was not taken, so the capture made above is given back.
            window.release_pointer();
        }
    };
    events.wheel = [&view, &host](const void* request, float dy) {
        if (capture_view::candidate_text_wheel(view, request, dy)) host.redraw();
    };
    events.painted = [&view, &host](const void* request, capture_view::CandidateLayout layout, ui::Window& w) {
        if (capture_view::record_candidate_layout(view, request, std::move(layout), host)) {
            // The tick waits for the next frame, after this paint's layout is recorded. When it
            // returns true the redraw leads to another paint, which can ask for the next tick.
            w.on_next_frame([&view, &host, request](ui::Window& next) {
                if (capture_view::candidate_frame_tick(view, request, screen_of(next), capture_view::CandidateClock::now(),
                                                       host)) {
                    host.redraw();
                }
            });
        }
        // The test is repeated at each paint, so a paint after the drag has ended adds no
        // listener.
        if (!capture_view::candidate_dragging(view, request)) return;
        // While the drag runs, the pointer anywhere in the window is the drag's.
        w.on_pointer_event([&view, &host, request](const ui::InputEvent& event, ui::EventContext& context) {
            const auto now = capture_view::CandidateClock::now();
            const auto screen = screen_of(context.window());
            if (const auto* move = std::get_if<ui::MouseMoveEvent>(&event)) {
                // An event the drag does not take goes on to other listeners.
                if (capture_view::drag_candidate_text(view, request, {move->position.x, move->position.y}, screen, now, host)) {
                    host.redraw();
                    context.stop_propagation();
                }
            } else if (const auto* up = std::get_if<ui::MouseUpEvent>(&event); up && up->button == ui::MouseButton::left) {
                if (capture_view::release_candidate_text(view, request, {up->position.x, up->position.y}, screen, now, host)) {
                    host.redraw();
                    context.stop_propagation();
                }
            }
        });
    };
    return events;
}

}  // namespace brivanta::capture_window
