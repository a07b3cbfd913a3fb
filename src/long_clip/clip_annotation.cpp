/*
 * Carries pointer events from the window to the annotation editor, in pixels of the original
 * image. A press first passes a row of gates, is mapped back through the shown projection and then
 * goes to the editor as a double click or an ordinary press. Moves and the release are mapped the
 * same way, but only while the editor's gesture variant holds something. That variant is the only
 * thing remembered between calls, so nothing is stored here.
 */
#include "long_clip/clip_annotation.hpp"

#include <cmath>
#include <variant>

#include "annotation/editor/capture_glue.hpp"
#include "annotation/editor/capture_press.hpp"
#include "annotation/editor/pointer.hpp"

namespace brivanta::long_clip {
namespace {

// The editor's pick tolerance: 6 window points in original pixels at the current zoom.
float tolerance(const LongClipView& view) { return annotation::editor_hit_tolerance(view.window.scale, view.viewport.zoom); }

// Compares in projected pixels and counts both far edges as inside, so a press exactly on the
// border still draws.
bool over_image(const LongClipView& view, core::PointF window) {
    const auto projection = shown_projection(view);
    if (!projection) return false;
    const ClipViewport& v = view.viewport;
    const float x = (window.x - v.offset_x) / v.zoom, y = (window.y - v.offset_y) / v.zoom;
    return x >= 0 && y >= 0 && x <= static_cast<float>(projection->projected_width) &&
           y <= static_cast<float>(projection->projected_height);
}

}  // namespace

std::optional<annotation::Point> clip_document_point(const LongClipView& view, core::PointF window) {
    const auto projection = shown_projection(view);
    const ClipViewport& v = view.viewport;
    // Written as a negated comparison so that a NaN zoom is turned away along with zero and
    // negative ones before the divisions below.
    if (!projection || !(v.zoom > 0)) return std::nullopt;
    const float x = (window.x - v.offset_x) / v.zoom, y = (window.y - v.offset_y) / v.zoom;
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return map_clip_point_with_overshoot(*projection, x, y);
}

ClipInputOutcome clip_annotation_press(LongClipView& view, const ClipPointer& pointer, bool control, std::uint64_t clicks) {
    annotation::AnnotationEditor& editor = view.editor;
    if (editor.tool == annotation::Tool::Crop || pointer.button != ClipButton::left || view.state.space_held ||
        view.state.gesture || !clip_mode_active(view) || !over_image(view, pointer.position))
        return {};
    const auto point = clip_document_point(view, pointer.position);
    if (!point) return {};
    const float tol = tolerance(view);
    const annotation::PixelPoint pixel{static_cast<std::int32_t>(std::lround(point->x)), static_cast<std::int32_t>(std::lround(point->y))};
    // A double click the editor finds no use for falls through and is handled as a plain press.
    if (clicks == 2 && annotation::capture_double_click(editor, *point, pixel, tol, !control && !pointer.shift) !=
                           annotation::CaptureDoubleClick::None)
        return {true};
    // The editor gets the position twice, as a pixel and as an exact point, both constrained by
    // Shift in the same way.
    annotation::EditorPress press;
    press.pixel = annotation::editor_constrain_point(editor, *point, pointer.shift);
    press.point = annotation::editor_constrain_point_exact(editor, *point, pointer.shift);
    press.tolerance = tol;
    press.shift = pointer.shift;
    press.ctrl = control;
    const annotation::EditorPressResult result = annotation::editor_capture_press(editor, press);
    return {true, result.capture_pointer, false, false};
}

bool clip_annotation_move(LongClipView& view, const ClipPointer& pointer) {
    if (!clip_annotation_gesture_pending(view)) return false;
    const auto point = clip_document_point(view, pointer.position);
    if (!point) return false;
    annotation::editor_pointer_move(view.editor, annotation::editor_constrain_point_exact(view.editor, *point, pointer.shift));
    return true;
}

// True means only that a pending gesture was given the release point; the editor's own result is
// dropped, so a caller can't tell from it whether an object was stored.
bool clip_annotation_release(LongClipView& view, const ClipPointer& pointer) {
    if (!clip_annotation_gesture_pending(view)) return false;
    const auto point = clip_document_point(view, pointer.position);
    if (!point) return false;
    (void)annotation::editor_pointer_up(view.editor, annotation::editor_constrain_point_exact(view.editor, *point, pointer.shift));
    return true;
}

bool clip_annotation_gesture_pending(const LongClipView& view) {
    return !std::holds_alternative<std::monostate>(view.editor.gesture);
}

}  // namespace brivanta::long_clip
