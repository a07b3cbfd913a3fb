#pragma once

#include "pin_window/state/pin_ocr_state.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// A pin recognising its own image: the job runs on the background pool with a cancel token, its
// completion comes back to the UI thread and is installed only when the pin still shows what was
// recognised.
namespace brivanta::pin_window {

class PinView;

// The content the pin shows now, as a recognition result must match it.
PinOcrSignature pin_ocr_content_signature(const PinView& view);

// Starts one job: QR decoding with `qr`, else table recognition with `table`, else text
// recognition. With `copy` the completion copies what it found.
void start_pin_recognition(PinView& view, ui::Window& window, bool qr, bool copy, bool table);

// Drops a running job or an installed result whose content is gone, with the notice for a job.
// Run before every action of the pin.
void check_pin_recognition_current(PinView& view);

// Resets every recognition state of the pin (a running job is cancelled) and ends its progress
// display and busy flag.
void reset_pin_recognition(PinView& view);

} // namespace brivanta::pin_window
