#pragma once

#include "ocr/text_layer.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// The local line retry on a pin: the selection inside one recognised line is cut out of the pin's
// image with a 4 px margin and recognised again in the background; the text comes back as a
// candidate in a popup that can be copied, retried or discarded. The recognition result, its text
// layer, the selection and the pin's drawing never change. The request slot is the shared one
// (ocr/retry); this is the pin's side: the identity that binds a request to one result of one
// content, the gates every step passes, and revocation.
namespace brivanta::pin_window {

class PinView;

// The state belongs to the installed result of the content shown now, with text selection on.
bool pin_local_retry_is_current(const PinView& view);

// A retry may act now: the window is active with the focus in the pin, the state is current, the
// text layer takes input and, while a retry runs, the selection is still the one it was started
// for.
bool pin_local_retry_can_act(const PinView& view, const ui::Window& window);

// Before each render: a state of another result goes, an inactive window revokes.
void sync_pin_local_retry(PinView& view, ui::Window& window);

// Records a start for the selection [start, end), run on the next frame when the selection, the
// placement and the result are still the ones the button was drawn for.
void record_pin_retry_intent(PinView& view, ui::Window& window, ocr::TextLayerRange range);

// Starts the retry of the line holding [start, end) when it may act and that is the selection.
void start_pin_line_retry(PinView& view, ui::Window& window, ocr::TextLayerRange range);

// Copies the candidate; the pin and the candidate stay.
void copy_pin_candidate(PinView& view, ui::Window& window);

// Retries the line of the pending request again.
void retry_pin_candidate_line(PinView& view, ui::Window& window);

// Cancels the request and its job, drops the candidate and closes the popup: the popup's Discard,
// a selection started on the image, the find bar's Select, opening the sensitive review and the
// window's deactivation.
void discard_pin_local_candidate(PinView& view);

}  // namespace brivanta::pin_window
