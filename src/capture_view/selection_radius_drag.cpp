/*
 * Turns a drag on a corner handle into the finish's corner radius. Beginning a drag stores the
 * press point, the start radius and the size limit in the view's selection part. Each move works
 * from that stored start, not from the previous move, so rounding does not add up, and a move with
 * no stored drag returns false.
 */
#include "capture_view/selection_radius_drag.hpp"

#include <algorithm>
#include <cmath>

#include "capture_view/finish_operations.hpp"
#include "capture_view/state/view_gates.hpp"

namespace brivanta::capture_view {

namespace {

// The inward diagonal of each corner.
constexpr float kInward[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
constexpr float kMaximumRadius = 60;

}  // namespace

bool selection_radius_handles_allowed(const CaptureView& view) {
    return selection_rect(view) && view.editing.editor().tool == annotation::Tool::Crop && !view.popup.is_open() &&
           !pointer_held(view) && !view.jobs.handing_over() && !view.jobs.recognising() && selection_finish_editable(view);
}

bool begin_selection_radius_drag(CaptureView& view, std::uint8_t corner, core::PointF point) {
    const auto area = selection_rect(view);
    // The corner is bounded because it indexes `kInward`, and the area must exist because its size
    // is read below.
    if (corner > 3 || !area || !selection_radius_handles_allowed(view)) return false;
    SelectionRadiusDrag drag;
    drag.corner = corner;
    drag.direction = {kInward[corner][0], kInward[corner][1]};
    drag.start = point;
    drag.start_radius = selection_finish::selection_finish_control_value(FinishParameterKind::CornerRadius,
                                                                         view.output.finish_style());
    drag.largest = static_cast<float>(std::min(area->width, area->height)) * 0.5f;
    view.selection.begin_radius_drag(drag);
    return true;
}

bool move_selection_radius_drag(CaptureView& view, core::PointF point) {
    if (!view.selection.radius_drag()) return false;
    const auto& drag = *view.selection.radius_drag();
    // Dot product with a diagonal that is not normalised: from the top-left corner, 10 right and
    // 10 down give 20, so the radius grows by 10.
    const float travel = (point.y - drag.start.y) * drag.direction.y + (point.x - drag.start.x) * drag.direction.x;
    const float radius = std::clamp(drag.start_radius + travel * 0.5f, 0.0f, std::min(kMaximumRadius, drag.largest));
    // Clamping does not bound a NaN, so it is refused before it reaches the finish.
    if (!std::isfinite(radius)) return false;
    return set_selection_finish_parameter(view, FinishParameterKind::CornerRadius, std::round(radius));
}

void end_selection_radius_drag(CaptureView& view) { view.selection.end_radius_drag(); }

}  // namespace brivanta::capture_view
