#pragma once

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"

// The capture window lost the foreground: what followed the pointer or the keys stops, since the
// moves, releases and keys that would end it now go to another window.
namespace brivanta::capture_view {

// With `lost_activation` and the window not `foreground` (and no refresh running): the hover
// target, a text drag selection, the guides' Alt tap, the nudge keys and the press records are
// dropped; in an activated window an area drag ends without a history step (a pending crop or
// lasso stays), the press ends and a toolbar drag ends where it stands. True when something
// visible changed.
bool capture_view_activation_changed(CaptureView& view, bool lost_activation, bool foreground, CaptureHost& host);

}  // namespace brivanta::capture_view
