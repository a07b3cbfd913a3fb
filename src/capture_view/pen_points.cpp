#include "capture_view/pen_points.hpp"

#include <variant>

#include "annotation/editor/pointer.hpp"

namespace brivanta::capture_view {

namespace {

// A Pen line drawn freely (not the straight one Shift draws), whose every point counts.
bool drawing_pen_stroke(const CaptureView& view) {
    const auto* draw = std::get_if<annotation::DrawGesture>(&view.editing.editor().gesture);
    return draw && draw->object.tool == annotation::Tool::Pen && !draw->straight;
}

}  // namespace

void record_pen_anchor(CaptureView& view, core::PointF position, std::uint32_t time_ms, CaptureHost& host) {
    view.pointer.end_pen_stroke();
    if (!drawing_pen_stroke(view)) return;
    (void)host.gather_pen_samples(view.pointer.pen_samples(), position, time_ms);
}

void feed_coalesced_pen_points(CaptureView& view, core::PointF position, std::uint32_t time_ms, CaptureHost& host) {
    if (!drawing_pen_stroke(view)) return;
    const auto samples = host.gather_pen_samples(view.pointer.pen_samples(), position, time_ms);
    // The desktop capture shows one image pixel per device pixel from the canvas's origin.
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
        annotation::editor_pointer_move(view.editing.writable_editor(), {samples[i].x, samples[i].y});
    }
}

}  // namespace brivanta::capture_view
