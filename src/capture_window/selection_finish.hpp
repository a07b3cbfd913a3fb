#pragma once

#include "capture_view/capture_view.hpp"
#include "selection_finish/style.hpp"

namespace brivanta::capture_window {

using settings::SelectionFinishStyle;

using selection_finish::kPlainFinish;

// What the capture view's states ask for: pin editing, a long clip or region mode output the
// plain finish; otherwise the view's own style, clamped.
enum class FinishContext : std::uint8_t { Capture, PinEditing, LongClip, Region };

SelectionFinishStyle effective_selection_finish_style(const SelectionFinishStyle& own, FinishContext context);
// The finish of the capture view's output: the plain finish while the editor holds a crop or
// lasso mask (its draft or the document's), as the output then is the cut alone; else the view's
// own style as for a capture.
SelectionFinishStyle effective_selection_finish_style(const capture_view::CaptureView& view);

// The style with its corner, shadow and border switched off; sizes and colours stay.
SelectionFinishStyle cleared_selection_finish_style(SelectionFinishStyle style);

}  // namespace brivanta::capture_window
