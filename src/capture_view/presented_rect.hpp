#pragma once

#include <optional>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"

// The view's side of the presented-rectangle probe: what each painted frame showed, and the
// rectangle a key takes from the frame on screen.
namespace brivanta::capture_view {

// At the paint of a frame: the selection, else the hover frame drawn around the highlighted
// target, and the same rectangle for slot 2 when it is what the view would take as its selection.
void record_presented_rect(CaptureView& view, const PresentedFrame& presented);

// The rectangle the frame on screen showed as the view's selection-to-be, while it still is
// what the view would take (settled, the same target); none otherwise.
std::optional<PixelRect> presented_selection(const CaptureView& view, CaptureHost& host);

}  // namespace brivanta::capture_view
