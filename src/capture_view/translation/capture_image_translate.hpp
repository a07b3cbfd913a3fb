#pragma once

// Translating the text in the captured area, from the recognition flyout (Y), the result panel's
// menu and the quick actions. The local engine works on the capture's own recognition result,
// recognising first when there is none; the picture service gets the finished image instead.
namespace brivanta::capture_view {

struct CaptureView;
class CaptureHost;

// Never fails: every outcome is a status text or a running job.
void start_capture_image_translation(CaptureView& view, CaptureHost& host);
// A recognition started for a translation has delivered: translate what it found.
void continue_translation_after_recognition(CaptureView& view, CaptureHost& host);
// Esc: cancels a running picture job only. True when one ran (the caller says so).
bool cancel_picture_translation(CaptureView& view);
// Cancels whatever image translation runs; the caller shows its own text.
bool cancel_image_translation(CaptureView& view);

}  // namespace brivanta::capture_view
