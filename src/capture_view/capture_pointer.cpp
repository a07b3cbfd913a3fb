#include "capture_view/capture_pointer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <variant>

#include "annotation/editor/capture_glue.hpp"
#include "annotation/editor/capture_press.hpp"
#include "annotation/editor/pointer.hpp"
#include "annotation/text/press.hpp"
#include "area_selection/area.hpp"
#include "capture_view/capture_dispatcher.hpp"
#include "capture_view/capture_nudge.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/capture_text_press.hpp"
#include "capture_view/hover_target.hpp"
#include "capture_view/presented_rect.hpp"
#include "capture_view/right_press.hpp"
#include "capture_view/state/view_gates.hpp"
#include "grab/screen_layout.hpp"

namespace brivanta::capture_view {

namespace {

using annotation::Tool;
using Kind = CaptureActionKind;

// A click stays a click (for double clicks and probed targets) within this many pixels of its press.
constexpr std::int64_t kClickSlop = 2;
// A press this many window points around the highlighted target still grips it.
constexpr float kTargetMargin = 7.0f;
// A drag from the highlighted target becomes a new area past this many window points.
constexpr float kTargetDragThreshold = 5.0f;

bool within_click_slop(core::Point<std::int32_t> a, core::Point<std::int32_t> b) {
    return std::llabs(std::int64_t{a.x} - b.x) <= kClickSlop && std::llabs(std::int64_t{a.y} - b.y) <= kClickSlop;
}

// The press lies in the target grown by `margin` on every side; a target with a zero side or a
// margin that is not finite never matches.
bool point_near_target(const PixelRect& target, core::Point<std::int32_t> p, float margin) {
    if (target.width == 0 || target.height == 0 || !std::isfinite(margin) || margin < 0) return false;
    const double m = margin, x = target.x, y = target.y, px = p.x, py = p.y;
    return px >= x - m && py >= y - m && px < x + target.width + m && py < y + target.height + m;
}

bool moved_past_drag_threshold(core::Point<std::int32_t> from, core::Point<std::int32_t> to, float threshold) {
    const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
    return std::fabs(dx) > threshold || std::fabs(dy) > threshold;
}

annotation::Point document_point(core::Point<std::int32_t> p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

bool any_modifier(const ui::Modifiers& m) { return m.control || m.alt || m.shift || m.platform || m.function; }

bool gesture_idle(const CaptureView& view) { return std::holds_alternative<std::monostate>(view.editing.editor().gesture); }

// The polyline and the lasso are placed press by press: their releases end nothing.
bool point_by_point(const annotation::PendingGesture& gesture) {
    return std::holds_alternative<annotation::PolylineGesture>(gesture) ||
           std::holds_alternative<annotation::LassoGesture>(gesture);
}

// Read before a press changes anything: the editor is idle around the area (no gesture,
// selection, open text or watermark text), so the press may begin a new area.
bool capture_area_idle(const CaptureView& view) {
    const auto& editor = view.editing.editor();
    const annotation::CallerFlags ready{true, true, false, false, false};
    return !editor.text_edit &&
           (annotation::editor_selection_assist(editor, ready) || annotation::editor_without_area(editor, ready));
}

// Finishes the LocalFill being drawn before the gesture may end; its refusal goes to the status
// line. False when it refused.
bool complete_local_fill(CaptureView& view) {
    if (!annotation::editor_pending_local_fill(view.editing.editor())) return true;
    if (auto computed = compute_pending_local_fill(view); !computed) {
        set_status(view, computed.error().message());
        return false;
    }
    return true;
}

// The point the editor's gestures take: the pixel through the pending gesture's Shift rules, in
// whole pixels (the window shows the canvas at one image pixel per device pixel).
annotation::Point constrained_point(const CaptureView& view, core::Point<std::int32_t> pixel, bool shift) {
    const auto p = annotation::editor_constrain_point(view.editing.editor(), document_point(pixel), shift);
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

annotation::CaptureAreaQuery area_query(const CaptureView& view, core::Point<std::int32_t> pixel, const ui::Modifiers& m) {
    annotation::CaptureAreaQuery query;
    query.pixel = {pixel.x, pixel.y};
    query.point = document_point(pixel);
    query.tolerance = capture_hit_tolerance(view);
    query.settled = view_settled(view);
    query.hover_target = view.selection.hover_target().has_value();
    query.selection_assist = annotation::editor_selection_assist(view.editing.editor(), {true, true, false, false, false});
    query.modifier_besides_shift = m.control || m.alt || m.platform || m.function;
    return query;
}

annotation::AreaDoubleClick area_double_click_of(const CaptureView& view, const PointerEvent& event, std::uint64_t view_count) {
    const annotation::CapturePressFacts facts{any_modifier(event.modifiers), pointer_busy(view), true,
                                              view.input_holds.keyboard_elsewhere()};
    return annotation::area_double_click_kind(view.editing.editor(), view_count, facts);
}

// The view's count of a primary press: a press within the double-click time and rectangle of the
// kept previous click counts 2 whatever the window system counted. Takes the kept click and clears
// the arm.
std::uint64_t count_click(CaptureView& view, const PointerEvent& event, std::chrono::steady_clock::time_point now) {
    const auto previous = view.editing.take_previous_click();
    const auto count = annotation::previous_click_count(previous, now, {event.pixel.x, event.pixel.y},
                                                        static_cast<std::uint64_t>(std::max(event.click_count, 0)),
                                                        view.editing.click_arm_cancelled());
    view.editing.clear_click_arm();
    return count;
}

// Arms a plain first press taken while nothing else is going on; any other press cancels the arm.
void arm_click(CaptureView& view, const PointerEvent& event, std::uint64_t view_count, std::chrono::steady_clock::time_point now) {
    const auto& editor = view.editing.editor();
    const bool idle = gesture_idle(view) || std::holds_alternative<annotation::LassoGesture>(editor.gesture);
    const bool eligible = view.session.activated() && !view.input_holds.keyboard_elsewhere() &&
                          !any_modifier(event.modifiers) && !pointer_busy(view) && !editor.text_edit && idle;
    if (!eligible) {
        view.editing.refuse_click();
    } else if (view_count == 1) {
        view.editing.arm_click(now, {event.pixel.x, event.pixel.y});
    }
}

// After a release: an armed press of the canvas (`pressed`) that was released within 2 pixels,
// not moved in between, with the view calm and an area in place, is kept for the next press to
// compare with.
void keep_previous_click(CaptureView& view, const annotation::ClickArm& arm, const PointerEvent& event, bool pressed) {
    const auto& editor = view.editing.editor();
    const bool idle = gesture_idle(view) ||
                      (std::holds_alternative<annotation::LassoGesture>(editor.gesture) && !editor.text_edit);
    const bool near = within_click_slop(event.pixel, {arm.pixel.x, arm.pixel.y});
    const bool keep = view.session.activated() && pressed && !view.input_holds.keyboard_elsewhere() &&
                      !any_modifier(event.modifiers) && !view.jobs.busy() && !view.input_holds.toolbar_dragged() &&
                      editor.area &&
                      annotation::area_fits_canvas(*editor.area, editor.canvas) && idle && near && !arm.moved;
    if (keep) {
        view.editing.keep_click(arm);
    } else {
        view.editing.discard_click();
    }
}

// A second press on the area confirms the capture (Selection and Edit tools) or chooses the Edit
// tool (drawing tools), wherever it lands.
void run_area_double_click(CaptureView& view, annotation::AreaDoubleClick kind, CaptureHost& host) {
    capture_view_cancel_transient(view);
    host.release_pointer_capture();
    if (kind == annotation::AreaDoubleClick::Confirm) {
        dispatch_capture_action(view, {Kind::Finish, 1}, host);
    } else {
        dispatch_capture_action(view, {Kind::SelectTool, static_cast<std::uint8_t>(Tool::Edit)}, host);
    }
}

// A press inside the highlighted target (grown by 7 window points) grips it: its release
// selects it or, after a drag, hands the press to the editor. A press there while the view is
// not ready to take the target does nothing. Outside, the target is dropped. True when the press
// ended in the target.
bool press_hovered_target(CaptureView& view, const PointerEvent& event, std::uint64_t view_count,
                          const std::optional<PressNudge>& nudge) {
    if (!view.selection.hover_target()) return false;
    if (!point_near_target(*view.selection.hover_target(), event.pixel, kTargetMargin * view.session.scale_factor())) {
        set_capture_hover_target(view, std::nullopt);
        return false;
    }
    if (!selection_matches_rect(view, *view.selection.hover_target())) {
        reset_capture_view_timers(view);
        return true;
    }
    view.pointer_press.begin_on_target(event.pixel, *view.selection.hover_target());
    restart_control_probe(view);
    view.wheel.reset();
    view.output.clear_status();
    // A nudge key held since before the press goes on stepping the drag this press starts.
    if (nudge && event.click_count == 1 && view_count == 1) finish_press_nudge(view, *nudge, event.modifiers);
    return true;
}

// The press the highlighted target held becomes a new area drawn from the press point.
void hand_target_press_to_editor(CaptureView& view) {
    view.pointer_press.target_hold()->hand_to_editor();
    view.selection.clear_hover_target();
    const auto press = view.pointer_press.pixel().value_or(view.pointer.position());
    annotation::editor_pointer_down(view.editing.writable_editor(), document_point(press), capture_hit_tolerance(view), false);
}

// A primary press after the popups had their share: the highlighted target, the text commit of
// the Text tool, the area's edges from outside, presses in text, the double click on the canvas
// (polyline nodes, the focused text, group entry), the area double click, then the editor's own
// press (Ctrl toggle with the Edit tool, area handle, area move, a new area or a gesture on the
// objects).
bool primary_press(CaptureView& view, const PointerEvent& event, std::uint64_t view_count, bool area_idle,
                   const std::optional<PressNudge>& nudge, CaptureHost& host) {
    auto& editor = view.editing.writable_editor();
    const auto query = area_query(view, event.pixel, event.modifiers);
    // A LocalFill drawn earlier is finished first; when it cannot be, the press waits.
    if (!complete_local_fill(view)) return true;
    const bool busy = pointer_busy(view);
    // With the Text tool, a plain press outside every text object ends the open text edit and
    // does nothing else.
    const bool text_ended =
        view.session.activated() && !view.selection.hover_target() && !view.input_holds.keyboard_elsewhere() &&
        annotation::commit_text_on_outside_press(editor, query.point,
                                                 {editor.canvas, query.tolerance, any_modifier(event.modifiers), busy});
    const auto double_click = area_double_click_of(view, event, view_count);
    const bool hovered = view.selection.hover_target().has_value();
    if (press_hovered_target(view, event, view_count, nudge)) return true;
    view.pointer_press.begin(event.pixel,
                             hovered || !view.switches.snap_to_controls() ? std::nullopt : window_target_at(view, event.pixel));
    restart_control_probe(view);
    view.wheel.reset();
    view.output.clear_status();
    if (text_ended && double_click == annotation::AreaDoubleClick::None) {
        reset_text_caret(view);
        return true;
    }
    if (double_click == annotation::AreaDoubleClick::None) {
        if (const auto edges = annotation::capture_area_edge_hit(editor, query)) {
            annotation::editor_begin_area_resize(editor, query.pixel, edges);
            return true;
        }
    }
    // Presses in text: inside the open edit they move the caret, with the Text tool on another
    // text object they open that one.
    if (press_in_open_text_edit(view, event, query.tolerance, host)) return true;
    if (text_tool_press(view, event, query.tolerance, busy, host)) {
        reset_capture_view_timers(view);
        return true;
    }
    if (event.click_count == 2) {
        const auto acted =
            annotation::capture_double_click(editor, query.point, query.pixel, query.tolerance, !any_modifier(event.modifiers));
        if (acted == annotation::CaptureDoubleClick::TextOpened) reset_text_caret(view);
        if (acted != annotation::CaptureDoubleClick::None) {
            host.release_pointer_capture();
            return true;
        }
    }
    if (double_click != annotation::AreaDoubleClick::None) {
        run_area_double_click(view, double_click, host);
        return true;
    }
    annotation::EditorPress press;
    press.pixel = query.pixel;
    press.point = point_by_point(editor.gesture) ? query.point : constrained_point(view, event.pixel, event.modifiers.shift);
    press.tolerance = query.tolerance;
    press.shift = event.modifiers.shift;
    press.ctrl = event.modifiers.control;
    if (view_count == 1) {
        press.area_handle = annotation::capture_area_handle_hit(editor, query);
        press.area_body = annotation::capture_area_body_hit(editor, query);
    }
    annotation::editor_capture_press(editor, press);
    if (editor.text_edit) reset_text_caret(view);
    // The selection bar marks where a new area began.
    const auto* drag = std::get_if<annotation::AreaDragGesture>(&editor.gesture);
    if (area_idle && drag && drag->mode == annotation::AreaDragMode::New) {
        view.pointer_press.mark_new_area();
    } else {
        view.pointer_press.drop_new_area_origin();
    }
    return true;
}

// A click (moved at most 2 pixels) on the window or control probed at the press selects it.
void select_clicked_target(CaptureView& view, const PointerEvent& event, bool handed) {
    const auto target = view.pointer_press.probed_target();
    if (handed || !target) return;
    if (!within_click_slop(*view.pointer_press.pixel(), event.pixel) || !area_selection::contains(*target, event.pixel)) return;
    set_selection(view, *target);
}

bool finish_release(CaptureView& view, const PointerEvent& event, CaptureHost& host);

// The middle button pins: the selection under the press, or before an area exists the window
// drawn round the pointer.
bool middle_press(CaptureView& view, core::Point<std::int32_t> pixel, CaptureHost& host) {
    if (const auto area = selection_rect(view)) {
        if (area_selection::contains(*area, pixel)) dispatch_capture_action(view, {Kind::Pin}, host);
        return true;
    }
    if (view.jobs.recognising() || view.jobs.handing_over()) return true;
    if (const auto target = presented_window_target(view, host)) {
        set_selection(view, *target);
        view.selection.clear_hover_target();
        dispatch_capture_action(view, {Kind::Pin}, host);
    }
    return true;
}

}  // namespace

void follow_area_to_its_screen(CaptureView& view) {
    const auto area = selection_rect(view);
    if (!area || view.frozen.screens().empty()) return;
    const auto preferred = screen_index_at(view, view.pointer.position()).value_or(view.frozen.screen_index());
    view.frozen.choose_screen(grab::pick_screen_for_rect(*area, preferred, view.frozen.screens()));
}

bool selection_matches_rect(const CaptureView& view, const PixelRect& rect) {
    const bool settled = !view.jobs.refresh() && gesture_idle(view) && !view.popup.is_open();
    const auto resolved = selection_rect(view) ? selection_rect(view) : view.selection.hover_target();
    return settled && resolved == rect;
}

std::optional<PixelRect> presented_window_target(const CaptureView& view, CaptureHost& host) {
    if (view.editing.editor().area || !view.selection.hover_target() || view.editing.editor().text_edit) return std::nullopt;
    // The user acts on what was drawn: the frame on screen must have shown this very rectangle.
    return presented_selection(view, host);
}

float capture_hit_tolerance(const CaptureView& view) { return annotation::editor_hit_tolerance(view.session.scale_factor(), 1.0f); }

annotation::EditorCursor capture_view_cursor(const CaptureView& view, const ui::Modifiers& modifiers) {
    if (!selection_rect(view) || view.editing.editor().tool == Tool::Crop) return annotation::EditorCursor::Crosshair;
    return annotation::capture_cursor_target(view.editing.editor(), area_query(view, view.pointer.position(), modifiers));
}

std::optional<PixelRect> window_target_at(const CaptureView& view, core::Point<std::int32_t> point) {
    const auto canvas = canvas_rect(view);
    for (const auto& window : view.session.window_list()) {
        const std::int64_t x0 = std::int64_t{window.rect.x} - view.frozen.desktop_origin().x;
        const std::int64_t y0 = std::int64_t{window.rect.y} - view.frozen.desktop_origin().y;
        const std::int64_t x1 = x0 + window.rect.width, y1 = y0 + window.rect.height;
        if (point.x < x0 || point.y < y0 || point.x >= x1 || point.y >= y1) continue;
        const std::int64_t cx0 = std::max<std::int64_t>(x0, 0), cy0 = std::max<std::int64_t>(y0, 0);
        const std::int64_t cx1 = std::min<std::int64_t>(x1, canvas.width), cy1 = std::min<std::int64_t>(y1, canvas.height);
        if (cx1 <= cx0 || cy1 <= cy0) continue;
        return PixelRect{static_cast<std::uint32_t>(cx0), static_cast<std::uint32_t>(cy0),
                         static_cast<std::uint32_t>(cx1 - cx0), static_cast<std::uint32_t>(cy1 - cy0)};
    }
    return std::nullopt;
}

bool capture_view_pointer_down(CaptureView& view, const PointerEvent& event, CaptureHost& host) {
    if (view.session.closing() || view.jobs.refresh()) return false;
    if (view.jobs.saving()) {
        reset_capture_view_timers(view);
        return false;
    }
    view.pointer.move_to(event.pixel);
    const bool area_idle = capture_area_idle(view);
    // Keys held while nudging before the press may go on nudging the drag it starts.
    const auto press_nudge = take_press_nudge(view, event.button, event.click_count, event.modifiers, area_idle);
    switch (event.button) {
        case ui::MouseButton::right: return capture_right_press(view, event.pixel, host);
        case ui::MouseButton::middle: return middle_press(view, event.pixel, host);
        case ui::MouseButton::left: break;
        default: return false;
    }
    // A text press whose release never came is dropped; marks of the last press are forgotten.
    if (view.pointer.text_press()) capture_view_cancel_transient(view);
    view.pointer_press.drop_new_area_origin();
    view.pointer.clear_release_marks();
    if (view.popup.is_open()) {
        // The press that closes a popup does nothing else.
        view.popup.close();
        reset_capture_view_timers(view);
        return true;
    }
    if (composing_in_open_text(view)) {
        // The input method is composing in the open text: the press would break the composition.
        reset_capture_view_timers(view);
        return true;
    }
    // A press the first surface received and handed over counts from when and where it happened
    // there, so a double click split across the hand-over is still one.
    auto now = std::chrono::steady_clock::now();
    auto press = event;
    if (const auto early = view.replay.take_first_surface_press()) {
        press.pixel = early->pixel;
        if (early->received_qpc > 0) now = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(early->received_qpc));
    }
    const auto view_count = count_click(view, press, now);
    // The pin is being made of the document as it is: the press is left to the window.
    if (view.jobs.handing_over()) return false;
    arm_click(view, press, view_count, now);
    return primary_press(view, press, view_count, area_idle, press_nudge, host);
}

bool capture_view_pointer_move(CaptureView& view, core::Point<std::int32_t> pixel, bool shift) {
    view.pointer.move_to(pixel);
    if (const auto& arm = view.editing.click_arm(); arm && !within_click_slop(pixel, {arm->pixel.x, arm->pixel.y})) {
        view.editing.mark_click_moved();
    }
    if (drag_text_selection(view, pixel)) return true;
    if (auto* held = view.pointer_press.target_hold(); held && !held->handed_to_editor()) {
        // Leaving counts past the same margin that let the press grip the target.
        if (!point_near_target(held->rect(), pixel, kTargetMargin * view.session.scale_factor())) held->leave_target();
        const auto press = view.pointer_press.pixel().value_or(pixel);
        if (!held->left_target() && !moved_past_drag_threshold(press, pixel, kTargetDragThreshold * view.session.scale_factor())) {
            return false;
        }
        // The drag shows its new area as it goes; the release finishes it.
        hand_target_press_to_editor(view);
    }
    if (!gesture_idle(view)) {
        // Gestures follow the pointer with or without the button (an arrow waiting for its end,
        // a polyline's floating node). An area drawn from the highlighted target is not squared.
        const bool from_target = view.pointer_press.target_hold() != nullptr;
        const auto counter = view.editing.editor().change_counter;
        const auto area = view.editing.editor().area;
        annotation::editor_pointer_move(view.editing.writable_editor(), constrained_point(view, pixel, shift && !from_target));
        return view.editing.editor().change_counter != counter || view.editing.editor().area != area;
    }
    if (view.pointer_press.active() || selection_rect(view) || !view.switches.snap_to_controls()) return false;
    // Hover: before an area exists, the window under the pointer is the click target.
    set_capture_hover_target(view, window_target_at(view, pixel));
    return true;
}

bool capture_view_pointer_up(CaptureView& view, const PointerEvent& event, CaptureHost& host) {
    // A release during a refresh belongs to no press of this picture.
    if (view.jobs.refresh()) return false;
    view.pointer.move_to(event.pixel);
    if (event.button == ui::MouseButton::left) {
        if (finish_text_press(view, event, host)) return true;
        view.pointer_press.drop_new_area_origin();
        view.nudge.end_interaction();
        // A press another handler of the window took ends there.
        if (view.pointer.take_release_marks()) {
            capture_view_cancel_transient(view);
            reset_capture_view_timers(view);
            return false;
        }
    }
    // The arm waits, cancelled, until the release is done with.
    std::optional<annotation::ClickArm> arm;
    if (event.button == ui::MouseButton::left) arm = view.editing.take_click_arm();
    if (view.jobs.handing_over()) return false;
    const bool pressed = view.pointer_press.active();
    const bool changed = finish_release(view, event, host);
    if (arm) keep_previous_click(view, *arm, event, pressed);
    return changed;
}

namespace {

bool finish_release(CaptureView& view, const PointerEvent& event, CaptureHost& host) {
    if (event.button != ui::MouseButton::left) return false;
    if (end_text_drag_selection(view, host)) return true;
    // A LocalFill that waits for its fill ends with the press that finishes it.
    if (annotation::editor_pending_local_fill(view.editing.editor()) && !view.pointer_press.active()) {
        host.release_pointer_capture();
        return false;
    }
    const auto held = view.pointer_press.take_target_hold();
    if (held && !held->handed_to_editor()) {
        // A click on the highlighted target selects it, unless the target changed meanwhile.
        const bool selected = view.selection.hover_target() == held->rect();
        if (selected) {
            view.selection.clear_hover_target();
            set_selection(view, held->rect());
            follow_area_to_its_screen(view);
        }
        capture_view_cancel_transient(view);
        host.release_pointer_capture();
        return true;
    }
    // A polyline is placed press by press, so its release ends nothing. The lasso is drawn while
    // the button is held: its release closes the outline into the pending lasso that Enter
    // applies (ending nothing here would leave it unfinishable, as the next press starts anew).
    if (gesture_idle(view) || std::holds_alternative<annotation::PolylineGesture>(view.editing.editor().gesture)) {
        const bool pressed = view.pointer_press.active();
        if (pressed) {
            capture_view_cancel_transient(view);
            host.release_pointer_capture();
        }
        return pressed;
    }
    host.release_pointer_capture();
    // The last move, then one history step for the gesture. A LocalFill gets its fill first; when
    // that fails the draft stays and the status line says why.
    const bool area_gesture = std::holds_alternative<annotation::AreaDragGesture>(view.editing.editor().gesture);
    const auto last = constrained_point(view, event.pixel, event.modifiers.shift && !held);
    if (annotation::editor_pending_local_fill(view.editing.editor())) {
        // The fill covers the stroke up to the release point.
        annotation::editor_pointer_move(view.editing.writable_editor(), last);
        if (!complete_local_fill(view)) {
            view.pointer_press.end();
            return true;
        }
    }
    annotation::editor_pointer_up(view.editing.writable_editor(), last);
    // A click picks the window under it only for the area: a click that placed a text or a
    // shape keeps the area it was made in.
    if (area_gesture) select_clicked_target(view, event, held.has_value());
    if (area_gesture || view.pointer_press.probed_target()) follow_area_to_its_screen(view);
    view.pointer_press.end();
    return true;
}

}  // namespace

}  // namespace brivanta::capture_view
