/*
 * Works out the finish an output really gets: the plain one outside a capture or under a mask,
 * otherwise a clamped copy of the chosen style.
 */
#include "capture_window/selection_finish.hpp"

namespace brivanta::capture_window {

SelectionFinishStyle effective_selection_finish_style(const SelectionFinishStyle& own, FinishContext context) {
    if (context != FinishContext::Capture) return kPlainFinish;
    // The clamping changes a copy, so the caller's style keeps its values.
    SelectionFinishStyle style = own;
    settings::clamp_selection_finish_style(style);
    return style;
}

SelectionFinishStyle effective_selection_finish_style(const capture_view::CaptureView& view) {
    // One of the two masks is enough.
    const bool masked = view.editing.editor().lasso_result || view.editing.editor().document.crop_mask;
    return masked ? kPlainFinish : effective_selection_finish_style(view.output.finish_style(), FinishContext::Capture);
}

SelectionFinishStyle cleared_selection_finish_style(SelectionFinishStyle style) {
    style.corner = 0;
    style.shadow = 0;
    style.border = 0;
    return style;
}

}  // namespace brivanta::capture_window
