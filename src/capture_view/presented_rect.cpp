#include "capture_view/presented_rect.hpp"

#include "capture_view/capture_pointer.hpp"

namespace brivanta::capture_view {

void record_presented_rect(CaptureView& view, const PresentedFrame& presented) {
    auto shown = selection_rect(view);
    if (!shown && view.selection.hover_frame()) shown = view.selection.hover_frame()->rect;
    const auto selection = shown && selection_matches_rect(view, *shown) ? shown : std::nullopt;
    record_presented_rects(view.presented_rects, canvas_width(view), canvas_height(view), presented, shown, selection);
}

std::optional<PixelRect> presented_selection(const CaptureView& view, CaptureHost& host) {
    const auto presented = host.presented_frame();
    if (!presented) return std::nullopt;
    const auto rect = remembered_rect_for_frame(view.presented_rects.selection, canvas_width(view), canvas_height(view), *presented);
    if (!rect || !selection_matches_rect(view, *rect)) return std::nullopt;
    return rect;
}

}  // namespace brivanta::capture_view
