#pragma once

#include "capture_view/capture_action.hpp"
#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"

// The toolbar's text and table recognition: the selection is read and its result shown in the
// panel beside it, with the text layer over the image.
namespace brivanta::capture_view {

// True when the action is one of them (and was started); the rest of the recognition flyout is
// left to the caller.
bool start_toolbar_recognition(CaptureView& view, const CaptureAction& action, CaptureHost& host);

}  // namespace brivanta::capture_view
