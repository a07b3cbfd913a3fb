/*
 * Turns window input into answers about the capture area: it scales points and tolerances, pairs
 * presses into double clicks, and tests or changes the editor's area and gesture. A press recorded
 * by arm_double_click is what previous_click_count later compares the next press with. Only
 * nudge_capture_area and finish_point_gesture change the editor; the predicates just read it. Each
 * predicate taking CallerFlags needs f1 and f2 set and f4 clear; the two about an area being drawn
 * or changed need f3 set, the other three need it clear.
 */
#include "annotation/editor/capture_glue.hpp"

#include <cmath>
#include <cstdlib>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/operations.hpp"

namespace brivanta::annotation {

namespace {

constexpr float kHitPoints = 6.0F;

// Rejects NaN, infinities, zero and negatives, so an accepted scale can be used as a divisor.
bool usable_scale(float scale) { return std::isfinite(scale) && scale > 0.0F; }

bool nothing_selected(const AnnotationEditor& editor) { return editor_selection_ids(editor).empty(); }

bool watermark_typing(const AnnotationEditor& editor) { return editor.watermark.input_text.has_value(); }

bool is_idle(const AnnotationEditor& editor) {
    return std::holds_alternative<std::monostate>(editor.gesture);
}

// A missing area counts as not inside; the short circuit keeps the dereference from running on an
// empty optional.
bool area_inside_canvas(const AnnotationEditor& editor) {
    return editor.area && area_fits_canvas(*editor.area, editor.canvas);
}

} // namespace

// Divides without a check, so image_scale must not be zero. With window x 100, window scale 1.5,
// origin x 30 and image scale 2 the result is (150 - 30) / 2 = 60.
Point window_to_document_point(Point window, float window_scale, Point origin, float image_scale) {
    return {(window.x * window_scale - origin.x) / image_scale,
            (window.y * window_scale - origin.y) / image_scale};
}

float editor_hit_tolerance(float window_scale, float image_scale) {
    if (!usable_scale(window_scale) || !usable_scale(image_scale)) return kHitPoints;
    // At window scale 1.5 and image scale 0.5 this gives 6 * 1.5 / 0.5 = 18 document pixels: the
    // further the image is shrunk, the more of its pixels the same reach covers.
    return kHitPoints * window_scale / image_scale;
}

ClickArm arm_double_click(std::chrono::steady_clock::time_point time,
                          std::chrono::milliseconds double_click_time, PixelPoint pixel,
                          std::int32_t width, std::int32_t height) {
    return {time, std::chrono::duration_cast<std::chrono::nanoseconds>(double_click_time), pixel,
            width, height, false, false};
}

std::uint64_t previous_click_count(const std::optional<ClickArm>& previous,
                                   std::chrono::steady_clock::time_point time, PixelPoint pixel,
                                   std::uint64_t event_count, bool arm_cancelled) {
    if (event_count == 0) return 0;
    if (previous) {
        const auto elapsed = time - previous->time;
        // The time bound is exclusive: with 500 ms set, a press after 499 ms pairs and one after
        // 500 ms does not. A press stamped earlier than the record never pairs.
        const bool in_time = elapsed >= std::chrono::nanoseconds{0} && elapsed < previous->double_click_time;
        // Width and height are reaches to each side, inclusive, so a width of 4 accepts offsets
        // from -4 to 4. Subtracting in 64 bits keeps far-apart coordinates from overflowing.
        const bool near = std::llabs(std::int64_t{pixel.x} - previous->pixel.x) <= previous->width &&
                          std::llabs(std::int64_t{pixel.y} - previous->pixel.y) <= previous->height;
        if (in_time && near) return 2;
    }
    // Reached only when the press did not pair with the record, so a system count of 2 is lowered
    // to 1 and cannot act as a double click. Counts of 3 and more pass through unless the arm was
    // cancelled.
    if (arm_cancelled || event_count == 2) return 1;
    return event_count;
}

bool nudge_capture_area(AnnotationEditor& editor, std::int32_t dx, std::int32_t dy,
                        const PointerModifiers& modifiers, bool allowed, bool busy_a, bool busy_b) {
    if (editor.tool != Tool::Edit || !nothing_selected(editor) || !is_idle(editor) ||
        editor.text_edit || editor.lasso_result || watermark_typing(editor)) {
        return false;
    }
    // Shift is not tested here, so a step with Shift held still moves the area.
    if (busy_a || busy_b || !allowed || modifiers.control || modifiers.alt || modifiers.platform || modifiers.function)
        return false;
    if (!area_inside_canvas(editor)) return false;
    // A key step moves the area as a drag by (dx, dy) would.
    const EditorRect moved = area_selection::move_area(*editor.area, {0, 0}, {dx, dy}, editor.canvas);
    // When the move yields the same area the counter stays put, but the result is still true.
    if (moved != *editor.area) {
        editor.area = moved;
        ++editor.change_counter;
    }
    return true;
}

PointGestureFinish finish_point_gesture(AnnotationEditor& editor, bool allowed, bool input_busy) {
    if (!allowed || is_idle(editor)) return PointGestureFinish::Nothing;
    // Input being busy holds back only a polyline; any other gesture is ended regardless.
    if (!std::holds_alternative<PolylineGesture>(editor.gesture)) {
        editor_end_gesture(editor);
        return PointGestureFinish::Ended;
    }
    if (input_busy) return PointGestureFinish::Refused;
    // A commit that fails is reported as Refused, just like busy input.
    return editor_commit_gesture(editor) ? PointGestureFinish::Committed : PointGestureFinish::Refused;
}

// The function modifier is not looked at, unlike in nudge_capture_area.
bool modifiers_clear(bool flag, const PointerModifiers& modifiers) {
    return flag && !modifiers.control && !modifiers.alt && !modifiers.shift && !modifiers.platform;
}

bool editor_drawing_new_area(const AnnotationEditor& editor, const CallerFlags& f) {
    if (!(f.f1 && f.f2 && f.f3 && !f.f4 && !f.f5)) return false;
    const auto* drag = std::get_if<AreaDragGesture>(&editor.gesture);
    // Having no start area separates this case from editor_area_being_changed, which turns down
    // exactly such a New drag; for the same editor and flags the two never both hold.
    return drag != nullptr && drag->mode == AreaDragMode::New && !drag->start_area &&
           nothing_selected(editor) && !editor.text_edit && !editor.lasso_result &&
           !watermark_typing(editor);
}

bool editor_selection_assist(const AnnotationEditor& editor, const CallerFlags& f) {
    if (!(f.f1 && f.f2 && !f.f3 && !f.f4)) return false;
    // A pending lasso result is tolerated only while the Lasso tool is still active.
    return area_inside_canvas(editor) && is_idle(editor) && !editor.text_edit &&
           nothing_selected(editor) && (!editor.lasso_result || editor.tool == Tool::Lasso) &&
           !watermark_typing(editor);
}

bool editor_area_being_changed(const AnnotationEditor& editor, const CallerFlags& f,
                               PixelPoint pointer) {
    if (!(f.f1 && f.f2 && f.f3 && !f.f4 && !f.f5)) return false;
    const auto* drag = std::get_if<AreaDragGesture>(&editor.gesture);
    if (drag == nullptr || (drag->mode == AreaDragMode::New && !drag->start_area)) return false;
    if (!nothing_selected(editor) || editor.text_edit || watermark_typing(editor)) return false;
    if (!editor.lasso_result) return true;
    // With a lasso outline pending only a Lasso edge drag that has not yet changed the area.
    if (editor.tool != Tool::Lasso || drag->mode != AreaDragMode::Edges || !drag->start_area ||
        editor.area != drag->start_area) {
        return false;
    }
    // The right and bottom sides are exclusive: x 10 with width 5 covers 10 to 14, so a pointer at
    // 15 is outside. The sums are taken in 64 bits so that position plus size cannot overflow.
    const EditorRect& r = *drag->start_area;
    const bool inside = pointer.x >= r.x && pointer.y >= r.y &&
                        std::int64_t{pointer.x} < std::int64_t{r.x} + r.width &&
                        std::int64_t{pointer.y} < std::int64_t{r.y} + r.height;
    return !inside;
}

bool editor_without_area(const AnnotationEditor& editor, const CallerFlags& f) {
    if (!(f.f1 && f.f2 && !f.f3 && !f.f4)) return false;
    return !editor.area && nothing_selected(editor) && is_idle(editor) && !editor.text_edit &&
           !editor.lasso_result && !watermark_typing(editor);
}

bool first_surface_record_current(const AnnotationEditor& editor, const CallerFlags& f,
                                  const FirstSurfaceRecord& record) {
    if (!(f.f1 && f.f2 && !f.f3 && !f.f4) || !record.ready || record.value == 0) return false;
    if (editor.lasso_result || watermark_typing(editor)) return false;
    // During an area drag the record's rectangles are not compared at all; without one, the
    // rectangle must be non-empty and equal to its copy, and the editor must have no area yet.
    if (std::holds_alternative<AreaDragGesture>(editor.gesture))
        return nothing_selected(editor) && !editor.text_edit;
    return record.rect && record.rect->width > 0 && record.rect->height > 0 &&
           record.rect == record.copy && !editor.area && nothing_selected(editor) &&
           is_idle(editor) && !editor.text_edit;
}

} // namespace brivanta::annotation
