#include "capture_view/capture_pointer.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <variant>

#include "annotation/editor/capture_press.hpp"
#include "annotation/editor/pointer.hpp"
#include "annotation/text/press.hpp"
#include "capture_view/capture_dispatcher.hpp"
#include "capture_view/capture_text_press.hpp"
#include "grab/screen_layout.hpp"

namespace brivanta::capture_view {

namespace {

using annotation::Tool;
using Kind = CaptureActionKind;

// More than this many pixels from the press make a drag; less is a click.
constexpr std::int32_t kDragThreshold = 4;
constexpr std::int32_t kHandleTolerance = 6;
// A click stays a click (for double clicks) within this many pixels of its press.
constexpr std::int64_t kClickSlop = 2;

bool inside(const PixelRect& r, core::Point<std::int32_t> p) {
    return p.x >= static_cast<std::int64_t>(r.x) && p.y >= static_cast<std::int64_t>(r.y) &&
           p.x < static_cast<std::int64_t>(r.x) + r.width && p.y < static_cast<std::int64_t>(r.y) + r.height;
}

annotation::Point document_point(core::Point<std::int32_t> p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

bool any_modifier(const ui::Modifiers& m) { return m.control || m.alt || m.shift || m.platform || m.function; }

bool gesture_idle(const CaptureView& view) { return std::holds_alternative<std::monostate>(view.editor.gesture); }

// The polyline and the lasso are placed press by press: their releases end nothing.
bool point_by_point(const annotation::PendingGesture& gesture) {
    return std::holds_alternative<annotation::PolylineGesture>(gesture) ||
           std::holds_alternative<annotation::LassoGesture>(gesture);
}

// Calm enough for the area's press tests: no press of the view's own, no popup, no job.
bool view_settled(const CaptureView& view) {
    return !view.area_press && view.open_popup == 0 && !view.save_busy && !view.recognition_busy &&
           !view.handoff_in_progress;
}

// The point the editor's gestures take: the pixel through the pending gesture's Shift rules, in
// whole pixels (the window shows the canvas at one image pixel per device pixel).
annotation::Point constrained_point(const CaptureView& view, core::Point<std::int32_t> pixel, bool shift) {
    const auto p = annotation::editor_constrain_point(view.editor, document_point(pixel), shift);
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

annotation::CaptureAreaQuery area_query(const CaptureView& view, core::Point<std::int32_t> pixel, const ui::Modifiers& m) {
    annotation::CaptureAreaQuery query;
    query.pixel = {pixel.x, pixel.y};
    query.point = document_point(pixel);
    query.tolerance = capture_hit_tolerance(view);
    query.settled = view_settled(view);
    query.hover_target = view.hover_target.has_value();
    query.selection_assist = annotation::editor_selection_assist(view.editor, {true, true, false, false, false});
    query.modifier_besides_shift = m.control || m.alt || m.platform || m.function;
    return query;
}

annotation::AreaDoubleClick area_double_click_of(const CaptureView& view, const PointerEvent& event, std::uint64_t view_count) {
    const annotation::CapturePressFacts facts{any_modifier(event.modifiers), view.recognition_busy || view.area_press.has_value(),
                                              true, false};
    return annotation::area_double_click_kind(view.editor, view_count, facts);
}

// The view's count of a primary press: a press within the double-click time and rectangle of the
// kept previous click counts 2 whatever the window system counted. Takes the kept click and clears
// the arm.
std::uint64_t count_click(CaptureView& view, const PointerEvent& event, std::chrono::steady_clock::time_point now) {
    const auto previous = std::exchange(view.previous_click, std::nullopt);
    const auto count = annotation::previous_click_count(previous, now, {event.pixel.x, event.pixel.y},
                                                        static_cast<std::uint64_t>(std::max(event.click_count, 0)),
                                                        view.click_arm_cancelled);
    view.click_arm.reset();
    view.click_arm_cancelled = false;
    return count;
}

// Arms a plain first press taken while nothing else is going on; any other press cancels the arm.
void arm_click(CaptureView& view, const PointerEvent& event, std::uint64_t view_count, std::chrono::steady_clock::time_point now) {
    const auto& editor = view.editor;
    const bool idle = gesture_idle(view) || std::holds_alternative<annotation::LassoGesture>(editor.gesture);
    const bool eligible = view.window_activated && !any_modifier(event.modifiers) && !view.recognition_busy &&
                          !view.area_press && !editor.text_edit && idle;
    if (!eligible) {
        view.click_arm_cancelled = true;
    } else if (view_count == 1) {
        view.click_arm = annotation::arm_double_click(now, view.double_click_time, {event.pixel.x, event.pixel.y},
                                                      view.double_click_width, view.double_click_height);
    }
}

// After a release: an armed press that was released within 2 pixels, not moved in between, with
// the view calm and an area in place, is kept for the next press to compare with.
void keep_previous_click(CaptureView& view, const annotation::ClickArm& arm, const PointerEvent& event) {
    const auto& editor = view.editor;
    const bool idle = gesture_idle(view) ||
                      (std::holds_alternative<annotation::LassoGesture>(editor.gesture) && !editor.text_edit);
    const bool near = std::llabs(std::int64_t{event.pixel.x} - arm.pixel.x) <= kClickSlop &&
                      std::llabs(std::int64_t{event.pixel.y} - arm.pixel.y) <= kClickSlop;
    const bool keep = view.window_activated && !any_modifier(event.modifiers) && !view.recognition_busy && !view.save_busy &&
                      !view.handoff_in_progress && !view.area_press && editor.area &&
                      annotation::area_fits_canvas(*editor.area, editor.canvas) && idle && near && !arm.moved;
    if (keep) {
        view.previous_click = arm;
        view.click_arm_cancelled = false;
    } else {
        view.previous_click.reset();
        view.click_arm_cancelled = true;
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

// The editor's half of a primary press: the area's edges from outside, the double click on the
// canvas (polyline nodes, the focused text, group entry), the area double click, then the
// editor's own press (Ctrl toggle with the Edit tool, area handle, area move or a gesture on the
// objects).
bool editor_pointer_down(CaptureView& view, const PointerEvent& event, std::uint64_t view_count, CaptureHost& host) {
    auto& editor = view.editor;
    const auto query = area_query(view, event.pixel, event.modifiers);
    // With the Text tool, a plain press outside every text object ends the open text edit and
    // does nothing else.
    const bool text_ended =
        view.window_activated && !view.hover_target &&
        annotation::commit_text_on_outside_press(editor, query.point,
                                                 {editor.canvas, query.tolerance, any_modifier(event.modifiers),
                                                  view.recognition_busy || view.area_press.has_value()});
    const auto double_click = area_double_click_of(view, event, view_count);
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
    if (press_in_open_text_edit(view, event, query.tolerance)) return true;
    const bool busy = view.recognition_busy || view.area_press.has_value();
    if (text_tool_press(view, event, query.tolerance, busy, host)) {
        reset_click_records(view);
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
    return true;
}

bool finish_release(CaptureView& view, const PointerEvent& event, CaptureHost& host);

}  // namespace

void follow_area_to_its_screen(CaptureView& view) {
    const auto area = selection_rect(view);
    if (!area || view.screens.empty()) return;
    const auto preferred = screen_index_at(view, view.pointer_position).value_or(view.screen_index);
    view.screen_index = grab::pick_screen_for_rect(*area, preferred, view.screens);
}

void reset_click_records(CaptureView& view) {
    view.click_arm.reset();
    view.previous_click.reset();
    view.click_arm_cancelled = true;
}

float capture_hit_tolerance(const CaptureView& view) { return annotation::editor_hit_tolerance(view.scale_factor, 1.0f); }

bool editor_takes_press(const CaptureView& view) {
    return selection_rect(view).has_value() && view.editor.tool != Tool::Crop;
}

annotation::EditorCursor capture_view_cursor(const CaptureView& view, const ui::Modifiers& modifiers) {
    if (!editor_takes_press(view)) return annotation::EditorCursor::Crosshair;
    return annotation::capture_cursor_target(view.editor, area_query(view, view.pointer_position, modifiers));
}

AreaGrip area_grip_at(const PixelRect& area, core::Point<std::int32_t> point, std::int32_t tolerance) {
    const std::int64_t left = area.x, top = area.y, right = std::int64_t{area.x} + area.width,
                       bottom = std::int64_t{area.y} + area.height;
    const bool within_x = point.x >= left - tolerance && point.x <= right + tolerance;
    const bool within_y = point.y >= top - tolerance && point.y <= bottom + tolerance;
    if (!within_x || !within_y) return AreaGrip::New;
    const bool near_left = std::llabs(point.x - left) <= tolerance, near_right = std::llabs(point.x - right) <= tolerance;
    const bool near_top = std::llabs(point.y - top) <= tolerance, near_bottom = std::llabs(point.y - bottom) <= tolerance;
    if (near_top && near_left) return AreaGrip::TopLeft;
    if (near_top && near_right) return AreaGrip::TopRight;
    if (near_bottom && near_left) return AreaGrip::BottomLeft;
    if (near_bottom && near_right) return AreaGrip::BottomRight;
    if (near_left) return AreaGrip::Left;
    if (near_right) return AreaGrip::Right;
    if (near_top) return AreaGrip::Top;
    if (near_bottom) return AreaGrip::Bottom;
    return inside(area, point) ? AreaGrip::Move : AreaGrip::New;
}

PixelRect drag_area(AreaGrip grip, const PixelRect& start_area, core::Point<std::int32_t> start,
                    core::Point<std::int32_t> now, const PixelRect& canvas) {
    const std::int64_t cw = canvas.width, ch = canvas.height;
    const std::int64_t dx = std::int64_t{now.x} - start.x, dy = std::int64_t{now.y} - start.y;
    if (grip == AreaGrip::Move) {
        const std::int64_t x = std::clamp<std::int64_t>(std::int64_t{start_area.x} + dx, 0, cw - start_area.width);
        const std::int64_t y = std::clamp<std::int64_t>(std::int64_t{start_area.y} + dy, 0, ch - start_area.height);
        return {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), start_area.width, start_area.height};
    }
    // The two edges that move with the pointer, and the two that stay.
    std::int64_t x0 = start_area.x, y0 = start_area.y, x1 = x0 + start_area.width, y1 = y0 + start_area.height;
    const auto clamp_x = [cw](std::int64_t v) { return std::clamp<std::int64_t>(v, 0, cw); };
    const auto clamp_y = [ch](std::int64_t v) { return std::clamp<std::int64_t>(v, 0, ch); };
    switch (grip) {
        case AreaGrip::New:
            x0 = clamp_x(start.x), y0 = clamp_y(start.y), x1 = clamp_x(now.x), y1 = clamp_y(now.y);
            break;
        case AreaGrip::Left: x0 = clamp_x(x0 + dx); break;
        case AreaGrip::Right: x1 = clamp_x(x1 + dx); break;
        case AreaGrip::Top: y0 = clamp_y(y0 + dy); break;
        case AreaGrip::Bottom: y1 = clamp_y(y1 + dy); break;
        case AreaGrip::TopLeft: x0 = clamp_x(x0 + dx), y0 = clamp_y(y0 + dy); break;
        case AreaGrip::TopRight: x1 = clamp_x(x1 + dx), y0 = clamp_y(y0 + dy); break;
        case AreaGrip::BottomLeft: x0 = clamp_x(x0 + dx), y1 = clamp_y(y1 + dy); break;
        case AreaGrip::BottomRight: x1 = clamp_x(x1 + dx), y1 = clamp_y(y1 + dy); break;
        case AreaGrip::Move: break;
    }
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    // Never below one pixel: the area grows towards the side that has room.
    if (x1 == x0) (x1 < cw) ? ++x1 : --x0;
    if (y1 == y0) (y1 < ch) ? ++y1 : --y0;
    return {static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0), static_cast<std::uint32_t>(x1 - x0),
            static_cast<std::uint32_t>(y1 - y0)};
}

std::optional<PixelRect> window_target_at(const CaptureView& view, core::Point<std::int32_t> point) {
    const auto canvas = canvas_rect(view);
    for (const auto& window : view.window_list) {
        const std::int64_t x0 = std::int64_t{window.rect.x} - view.desktop_origin.x;
        const std::int64_t y0 = std::int64_t{window.rect.y} - view.desktop_origin.y;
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
    if (view.closing || view.refresh_job) return false;
    if (view.save_busy) {
        reset_click_records(view);
        return false;
    }
    view.pointer_position = event.pixel;
    const auto area = selection_rect(view);
    switch (event.button) {
        case ui::MouseButton::right:
            // The right button steps back: an area is dropped first, then the capture ends.
            dispatch_capture_action(view, {area ? Kind::Reselect : Kind::Cancel}, host);
            return true;
        case ui::MouseButton::middle:
            if (area && inside(*area, event.pixel)) dispatch_capture_action(view, {Kind::Pin}, host);
            return true;
        case ui::MouseButton::left: break;
        default: return false;
    }
    if (view.open_popup != 0) {
        // The press that closes a popup does nothing else.
        view.open_popup = 0;
        reset_click_records(view);
        return true;
    }
    const auto now = std::chrono::steady_clock::now();
    const auto view_count = count_click(view, event, now);
    arm_click(view, event, view_count, now);
    if (editor_takes_press(view)) return editor_pointer_down(view, event, view_count, host);
    if (const auto double_click = area_double_click_of(view, event, view_count); double_click != annotation::AreaDoubleClick::None) {
        run_area_double_click(view, double_click, host);
        return true;
    }
    const auto grip = area ? area_grip_at(*area, event.pixel, kHandleTolerance) : AreaGrip::New;
    view.area_press = AreaPress{grip, event.pixel, area, false};
    view.nudge.moved_during_press = false;
    return true;
}

bool capture_view_pointer_move(CaptureView& view, core::Point<std::int32_t> pixel, bool shift) {
    view.pointer_position = pixel;
    if (auto& arm = view.click_arm; arm && (std::llabs(std::int64_t{pixel.x} - arm->pixel.x) > kClickSlop ||
                                            std::llabs(std::int64_t{pixel.y} - arm->pixel.y) > kClickSlop)) {
        arm->moved = true;
    }
    if (drag_text_selection(view, pixel)) return true;
    if (!gesture_idle(view)) {
        // Gestures follow the pointer with or without the button (an arrow waiting for its end,
        // a polyline's floating node).
        const auto counter = view.editor.change_counter;
        const auto area = view.editor.area;
        annotation::editor_pointer_move(view.editor, constrained_point(view, pixel, shift));
        return view.editor.change_counter != counter || view.editor.area != area;
    }
    if (!view.area_press) {
        // Hover: before an area exists, the window under the pointer is the click target.
        const auto target = selection_rect(view) || !view.snap_to_controls ? std::nullopt : window_target_at(view, pixel);
        if (target == view.hover_target) return !selection_rect(view);
        view.hover_target = target;
        ++view.hover_generation;
        return true;
    }
    auto& press = *view.area_press;
    if (!press.moved) {
        const bool far = std::llabs(std::int64_t{pixel.x} - press.start.x) > kDragThreshold ||
                         std::llabs(std::int64_t{pixel.y} - press.start.y) > kDragThreshold;
        // A nudge moves the pointer by single pixels: those count as a drag at once.
        if (!far && !view.nudge.moved_during_press) return false;
        press.moved = true;
    }
    const PixelRect start_area = press.start_area.value_or(PixelRect{});
    set_selection(view, drag_area(press.grip, start_area, press.start, pixel, canvas_rect(view)));
    view.hover_target.reset();
    return true;
}

bool capture_view_pointer_up(CaptureView& view, const PointerEvent& event, CaptureHost& host) {
    view.pointer_position = event.pixel;
    if (event.button == ui::MouseButton::left && finish_text_press(view, event, host)) return true;
    // The arm waits, cancelled, until the release is done with.
    std::optional<annotation::ClickArm> arm;
    if (event.button == ui::MouseButton::left) arm = std::exchange(view.click_arm, std::nullopt);
    if (arm) view.click_arm_cancelled = true;
    const bool changed = finish_release(view, event, host);
    if (arm) keep_previous_click(view, *arm, event);
    return changed;
}

namespace {

bool finish_release(CaptureView& view, const PointerEvent& event, CaptureHost& host) {
    if (end_text_drag_selection(view, host)) return true;
    if (!gesture_idle(view)) {
        if (event.button != ui::MouseButton::left) return false;
        host.release_pointer_capture();
        if (point_by_point(view.editor.gesture)) return false;
        // The last move, then one history step for the gesture. A local fill that waits for its
        // fill stays pending.
        const bool area_gesture = std::holds_alternative<annotation::AreaDragGesture>(view.editor.gesture);
        annotation::editor_pointer_up(view.editor, constrained_point(view, event.pixel, event.modifiers.shift));
        if (area_gesture) follow_area_to_its_screen(view);
        return true;
    }
    if (!view.area_press || event.button != ui::MouseButton::left) return false;
    const AreaPress press = *view.area_press;
    view.area_press.reset();
    view.nudge.moved_during_press = false;
    host.release_pointer_capture();
    if (press.moved) {
        follow_area_to_its_screen(view);
        return true;
    }
    // A click without a drag: the hovered control or window becomes the area (the window's
    // control selection may have put a control there; else the window under the pointer).
    if (press.grip == AreaGrip::New && !press.start_area) {
        const auto hovered = view.hover_target ? view.hover_target : window_target_at(view, event.pixel);
        if (const auto target = view.snap_to_controls ? hovered : std::nullopt) {
            set_selection(view, *target);
            view.hover_target.reset();
            follow_area_to_its_screen(view);
            return true;
        }
    }
    return false;
}

}  // namespace

}  // namespace brivanta::capture_view
