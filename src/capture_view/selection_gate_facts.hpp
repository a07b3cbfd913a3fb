#pragma once

#include "capture/selection_gates.hpp"
#include "capture_view/capture_view.hpp"

namespace brivanta::capture_view {

// The facts the selection gates read, taken from the capture view: its press, open popup and
// nudge drag as the interaction flags, the editor busy with a gesture, a text edit or a fill, the
// save, recognition, hand-over and refresh jobs as the busy flags, the selection and the frozen
// desktop's size. The view has no image viewport, crop edit or hover-suppressing flag of its own.
capture::SelectionGateView selection_gate_facts(const CaptureView& view);

}  // namespace brivanta::capture_view
