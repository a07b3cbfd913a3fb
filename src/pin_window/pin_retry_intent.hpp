#pragma once

#include <optional>

#include "ocr/text_layer.hpp"
#include "pin_window/pin_retry_state.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// How gestures reach a pin's line retry. No click acts at once: a click on the start button
// records an intent bound to the element that had the keyboard, the request, the selection, its
// line plan and the image's placement; the next painted frame confirms it and the frame after runs
// it. A Copy or Retry on the popup is held the same way until the next frame. Anything that
// changed in between drops the intent or the action without a message.
namespace brivanta::pin_window {

class PinView;

// Where the image is drawn: its origin (device pixels) and zoom.
struct PinImagePlacement {
    double origin_x = 0, origin_y = 0, zoom = 0;
};
PinImagePlacement pin_image_placement(const PinView& view, const ui::Window& window);

// The range and plan of the slot's pending request, while it answers the current result.
struct PinPendingRetryTarget {
    ocr::TextLayerRange range;
    ocr::LocalLinePlan plan;
};
std::optional<PinPendingRetryTarget> pin_pending_retry_target(const PinView& view);

// After the selection highlight of `painted` was drawn: the anchor follows it (or forgets its
// request when the pin cannot act), and an intent for that range is armed or dropped.
void update_pin_retry_anchor(PinView& view, ui::Window& window, ocr::TextLayerRange painted);

// The snapshot a startable start button carries: the plan cache holds a plan for exactly the
// selection of a current state.
std::optional<PinRetryIntentSnapshot> pin_start_intent_snapshot(const PinView& view);
// The snapshot of the popup's Retry without a candidate: the slot's pending request when there is
// one, else the refusal it shows.
std::optional<PinRetryIntentSnapshot> pin_pending_intent_snapshot(const PinView& view);
PinRetryRefusalSnapshot pin_retry_refusal_snapshot(const PinView& view);

bool pin_retry_intent_valid(const PinView& view, const ui::Window& window, const PinRetryIntentSnapshot& intent);

// A click on a startable button: re-plans the range, then records the intent bound to the focused
// element; a selection without glyphs or a refused plan shows its message on the status line.
void record_pin_retry_intent(PinView& view, ui::Window& window, const PinRetryIntentSnapshot& snapshot);

// The popup's Retry when nothing can start: shows the refusal while the pin is as it was drawn.
void show_pin_retry_refusal(PinView& view, ui::Window& window, const PinRetryRefusalSnapshot& snapshot);

// The payload the popup's buttons carry while a candidate shows.
std::optional<PinCandidatePayload> pin_candidate_payload(const PinView& view);
bool candidate_action_matches(const PinView& view, const PinCandidatePayload& payload);

// A Copy or Retry click with a candidate: held until the candidate's next paint queues it for the
// frame after, and dropped when the keyboard leaves the element that had it at the click.
void press_pin_candidate_action(PinView& view, ui::Window& window, PinCandidateAction action, const PinCandidatePayload& payload);
void run_pin_candidate_action(PinView& view, ui::Window& window, const PinRetryToken& candidate, const PinRetryToken& action);

// The popup's Discard: revokes and gives the keyboard back to the pin when the candidate had it.
void discard_pin_candidate_from_popup(PinView& view, ui::Window& window);

}  // namespace brivanta::pin_window
