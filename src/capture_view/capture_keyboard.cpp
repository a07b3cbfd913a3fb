#include "capture_view/capture_keyboard.hpp"

#include <cmath>
#include <limits>
#include <variant>

#include "annotation/editor/capture_glue.hpp"
#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/selection_ops.hpp"
#include "annotation/editor/style_step.hpp"
#include "area_selection/area.hpp"
#include "area_selection/drag.hpp"
#include "capture_view/capture_dispatcher.hpp"
#include "capture_view/capture_help_context.hpp"
#include "capture_view/capture_nudge.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/capture_pointer.hpp"
#include "capture_view/finish_operations.hpp"
#include "capture_view/magnifier_keys.hpp"
#include "capture_view/output_actions.hpp"
#include "capture_view/pointer_colour.hpp"
#include "capture_view/presented_rect.hpp"
#include "capture_view/quick_action/quick_action_run.hpp"
#include "capture_view/screen_keys.hpp"
#include "capture_view/selection_size.hpp"
#include "capture_view/state/capture_mode.hpp"
#include "capture_view/state/view_gates.hpp"
#include "capture_view/translation/capture_image_translate.hpp"

namespace brivanta::capture_view {

namespace {

using Kind = CaptureActionKind;

bool no_modifier(const ui::Modifiers& m) { return !m.control && !m.alt && !m.shift && !m.platform && !m.function; }
bool shift_only(const ui::Modifiers& m) { return m.shift && !m.control && !m.alt && !m.platform && !m.function; }
// Ctrl as the only modifier besides Shift.
bool ctrl_only(const ui::Modifiers& m) { return m.control && !m.alt && !m.platform && !m.function; }

bool gesture_idle(const CaptureView& view) { return std::holds_alternative<std::monostate>(view.editing.editor().gesture); }

// The two gestures that wait between clicks: an arrow waiting for its end point and a polyline
// being placed node by node.
bool waits_between_clicks(const CaptureView& view) {
    return std::holds_alternative<annotation::ArrowSecondClickGesture>(view.editing.editor().gesture) ||
           std::holds_alternative<annotation::PolylineGesture>(view.editing.editor().gesture);
}

// A lasso being drawn with the pointer outside the area it began in: Enter there would apply an
// outline still following the pointer, and Escape drops just the outline.
std::optional<KeyOutcome> lasso_area_key_guard(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host) {
    const auto* lasso = std::get_if<annotation::LassoGesture>(&view.editing.editor().gesture);
    if (!lasso || view.editing.editor().tool != annotation::Tool::Lasso) return std::nullopt;
    const auto p = view.pointer.position();
    const auto& a = lasso->area;
    const bool inside = p.x >= a.x && p.y >= a.y && std::int64_t{p.x} < std::int64_t{a.x} + a.width &&
                        std::int64_t{p.y} < std::int64_t{a.y} + a.height;
    if (inside) return std::nullopt;
    if (key.key == "enter") return KeyOutcome{true, false};
    if (key.key != "escape") return std::nullopt;
    annotation::editor_end_gesture(view.editing.writable_editor());
    capture_view_cancel_transient(view);
    view.nudge.step.reset();
    host.release_pointer_capture();
    return KeyOutcome{true, true};
}

KeyOutcome dispatch(CaptureView& view, Kind kind, CaptureHost& host, std::uint8_t payload = 0, float value = 0) {
    dispatch_capture_action(view, {kind, payload, 0, value}, host);
    return {true, true};
}

// Arrow keys that fell through the table: the area moves (or with Alt grows) by 1, 10 with Shift.
KeyOutcome arrow_key(CaptureView& view, const ui::KeyDownEvent& key) {
    const auto& m = key.modifiers;
    if (m.control || m.platform || m.function) return {};
    const float step = m.shift ? 10.0f : 1.0f;
    float dx = 0, dy = 0;
    if (key.key == "left") dx = -step;
    else if (key.key == "right") dx = step;
    else if (key.key == "up") dy = -step;
    else if (key.key == "down") dy = step;
    else return {};
    // The area's own key step (the Edit tool with nothing selected), else what the editor works
    // on, else the Selection tool's area.
    const annotation::PointerModifiers modifiers{m.control, m.alt, m.shift, m.platform, m.function};
    const bool work_busy = view.jobs.busy() || pointer_held(view);
    const bool input_busy =
        view.input_holds.watermark_focused() || composing_in_open_text(view) || view.popup.holds_edit();
    if (annotation::nudge_capture_area(view.editing.writable_editor(), static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), modifiers,
                                       is_plain_desktop_capture(view), work_busy, input_busy)) {
        view.wheel.reset();
        return {false, true};
    }
    if (view.editing.editor().tool != annotation::Tool::Crop) {
        annotation::editor_nudge_selection(view.editing.writable_editor(), dx, dy);
        return {false, true};
    }
    const auto area = selection_rect(view);
    if (!area) return {false, true};
    const std::int64_t cw = canvas_width(view), ch = canvas_height(view);
    PixelRect next = *area;
    if (m.alt) {
        const auto grow = [](std::int64_t side, float delta, std::int64_t room) {
            const std::int64_t value = std::min(side + static_cast<std::int64_t>(delta), room);
            return static_cast<std::uint32_t>(value <= 0 ? 1 : value);
        };
        next.width = grow(area->width, dx, cw - area->x);
        next.height = grow(area->height, dy, ch - area->y);
    } else {
        const area_selection::Area canvas{0, 0, canvas_width(view), canvas_height(view)};
        next = area_selection::pixel_rect_of(area_selection::move_area(
            area_selection::area_of(*area), {0, 0}, {static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy)}, canvas));
    }
    view.wheel.reset();
    set_selection(view, next);
    return {false, true};
}

// Ctrl+A in a plain desktop capture: without an area, the window under the pointer, or the
// screen under it when no window is known there.
bool select_hovered_target_key(CaptureView& view) {
    if (selection_rect(view)) return false;
    if (view.selection.hover_target()) {
        set_selection(view, *view.selection.hover_target());
        return true;
    }
    const auto screen = screen_index_at(view, view.pointer.position());
    if (!screen) return false;
    set_selection(view, view.frozen.screens()[*screen]);
    return true;
}

// Escape leaves a nested popup for the one it was opened from: a text outline's value for the
// outline style, a text background's values for the background style, the colour picker for the
// popup of its colour (by the picker's page: annotation, outline, background, the two finish
// colours). Every other popup closes.
PopupKind parent_popup(PopupKind popup, std::uint8_t page) {
    switch (popup) {
        case PopupKind::TextOutline: return PopupKind::TextOutlineStyle;
        case PopupKind::TextBackgroundAlpha:
        case PopupKind::TextBackgroundRadius: return PopupKind::TextBackgroundStyle;
        case PopupKind::CustomColor:
            switch (page) {
                case 1: return PopupKind::TextOutlineStyle;
                case 2: return PopupKind::TextBackgroundStyle;
                case 3:
                case 4: return PopupKind::Finish;
                default: return PopupKind::None;
            }
        default: return PopupKind::None;
    }
}

// Ctrl+A with a drawing tool selects every object and keeps the tool, while nothing else holds
// the pointer or the keys; the key is the window's either way.
KeyOutcome drawing_tool_select_all(CaptureView& view, const ui::KeyDownEvent& key) {
    const bool enabled = !key.is_repeat && !pointer_held(view) && !view.popup.is_open() &&
                         !view.input_holds.composing() && !view.replay.nudge_key() && !view.replay.dispatching();
    if (!enabled || !annotation::editor_drawing_tool_select_all(view.editing.writable_editor())) return {true, false};
    set_status(view, {"绘制模式：V 切换编辑 · Ctrl+A 全选标注", "Drawing: V for Edit · Ctrl+A selects objects"});
    return {true, true};
}

// Escape inside an entered group leaves one level of it instead of ending the capture, while
// nothing else is under way (no popup, gesture or local fill being drawn).
bool exit_group_scope_by_escape(CaptureView& view, CaptureHost& host) {
    if (view.popup.is_open() || !gesture_idle(view) || annotation::editor_pending_local_fill(view.editing.editor())) return false;
    if (!annotation::editor_leave_group(view.editing.writable_editor())) return false;
    reset_capture_view_timers(view);
    capture_view_cancel_transient(view);
    host.release_pointer_capture();
    view.pointer_press.end();
    return true;
}

// Space over a settled area hides the capture toolbar, or shows it again, while nothing is drawn,
// pressed, open or recognised; shown again it starts without the hover hints it had.
bool toggle_toolbar_by_space(CaptureView& view, const ui::KeyDownEvent& key) {
    if (key.key != "space" || !no_modifier(key.modifiers) || key.is_repeat) return false;
    if (!selection_rect(view) || !gesture_idle(view) || pointer_held(view) || view.popup.is_open() || view.jobs.recognising())
        return false;
    const bool hidden = !view.switches.toolbar_hidden();
    view.switches.set_toolbar_hidden(hidden);
    if (!hidden) reset_capture_view_timers(view);
    return true;
}

KeyOutcome key_down_stages(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host);
KeyOutcome canvas_stages(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host);

}  // namespace

std::optional<annotation::Tool> tool_for_shortcut_key(const ui::KeyDownEvent& key, bool lasso_and_spotlight) {
    using annotation::Tool;
    const auto& m = key.modifiers;
    if (m.control || m.alt || m.platform || m.function) return std::nullopt;
    if (key.key == "e") return m.shift ? Tool::Eraser : Tool::PixelEraser;
    if (m.shift) return std::nullopt;
    if (key.key == "v") return Tool::Edit;
    if (key.key == "m") return Tool::Mosaic;
    if (key.key == "h") return Tool::Highlighter;
    if (key.key == "n") return Tool::Serial;
    if (key.key == "x") return Tool::Text;
    if (key.key == "b") return Tool::Blur;
    if (key.key == "p") return Tool::Polyline;
    if (lasso_and_spotlight && key.key == "o") return Tool::Lasso;
    if (lasso_and_spotlight && key.key == "s") return Tool::Spotlight;
    return std::nullopt;
}

void capture_view_key_up(CaptureView& view, const ui::KeyUpEvent& key) {
    capture_view_nudge_key_up(view, key);
    // Letting go of P never switches the read-out, but a later press must count again.
    if (key.key == "p") hover_p_key(view, false, key.modifiers.shift);
}

KeyOutcome capture_view_key_down(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host) {
    if (view.session.closing()) return {true, false};
    // Any key ends the preview of a hovered finish look.
    const bool preview_ended = end_selection_finish_preview(view);
    auto outcome = key_down_stages(view, key, host);
    outcome.redraw = outcome.redraw || preview_ended;
    return outcome;
}

namespace {

// The keys by the view's mode, in the order the modes take precedence.
struct ModeKeys {
    CaptureView& view;
    const ui::KeyDownEvent& key;
    CaptureHost& host;

    bool escape() const { return key.key == "escape"; }

    // The watermark field owns its keys; keys typed into a composition are the input method's.
    KeyOutcome operator()(TypingWatermark) const { return {}; }
    KeyOutcome operator()(ComposingText) const { return {true, false}; }
    KeyOutcome operator()(Refreshing) const {
        if (escape() && !key.is_repeat) cancel_capture_refresh(view, host);
        return {true, true};
    }
    KeyOutcome operator()(DraggingToolbar) const {
        if (!escape()) return std::visit(*this, mode_beneath_toolbar_drag(view));
        // The drag ends where it stands; the capture stays.
        host.end_toolbar_drag();
        view.input_holds.end_toolbar_drag();
        host.release_pointer_capture();
        return {true, true};
    }
    KeyOutcome operator()(HandingOver) const {
        reset_capture_view_timers(view);
        // The pin is being made of the document as it is: nothing may change it meanwhile.
        if (escape()) dispatch(view, Kind::Cancel, host);
        return {true, true};
    }
    KeyOutcome operator()(Saving) const {
        reset_capture_view_timers(view);
        // Escape stops a quick save that is still writing; the capture stays.
        if (escape() && view.jobs.cancel_quick_save()) return {true, true};
        return {};
    }
    KeyOutcome operator()(InPopup) const {
        reset_capture_view_timers(view);
        // Escape and popups: a nested popup goes back to its parent, any other closes.
        if (escape()) {
            if (view.popup.is(PopupKind::SelectionSize)) close_selection_size(view);
            view.popup.show(parent_popup(view.popup.kind(), view.popup.page()));
            return {true, true};
        }
        if (view.popup.is(PopupKind::Help) && key.key == "f1") {
            if (!key.is_repeat) dispatch(view, Kind::ToggleHelp, host);
            return {true, true};
        }
        // The property popups, the finish and size popups and the help take their own keys.
        if (view.popup.holds_edit()) return {};
        // The more popup leaves the keys to what lies beneath it.
        return std::holds_alternative<EditingText>(mode_beneath_popup(view)) ? text_edit_keys() : canvas_keys();
    }
    KeyOutcome operator()(EditingText) const {
        reset_capture_view_timers(view);
        return text_edit_keys();
    }
    KeyOutcome operator()(OnCanvas) const {
        reset_capture_view_timers(view);
        return canvas_keys();
    }

    // Text edits own the keyboard but for the function keys and the Ctrl shortcuts taken at once.
    KeyOutcome text_edit_keys() const { return window_keys().value_or(KeyOutcome{}); }
    KeyOutcome canvas_keys() const {
        if (const auto outcome = window_keys()) return *outcome;
        return canvas_stages(view, key, host);
    }

    // The function keys and the Ctrl shortcuts dispatched at once.
    std::optional<KeyOutcome> window_keys() const {
        const auto& m = key.modifiers;
        if (key.key == "f1" && !m.control && !m.alt && !m.platform && !m.function) {
            if (key.is_repeat) return KeyOutcome{true, false};
            // Plain F1 before an area flips the shortcut card; with Shift or over an area it is
            // the full help.
            if (m.shift || !is_plain_desktop_capture(view) || view.editing.editor().area) return dispatch(view, Kind::ToggleHelp, host);
            toggle_shortcut_hints(view, host);
            return KeyOutcome{true, true};
        }
        if (key.key == "f5" && no_modifier(m)) {
            if (key.is_repeat) return KeyOutcome{true, false};
            return dispatch(view, Kind::Refresh, host);
        }
        if (ctrl_only(m) && key.key == "s") return dispatch(view, m.shift ? Kind::QuickSave : Kind::Save, host);
        if (ctrl_only(m) && !m.shift && key.key == "o") return dispatch(view, Kind::OpenImage, host);
        return std::nullopt;
    }
};

KeyOutcome key_down_stages(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host) {
    const auto& m = key.modifiers;
    const bool enter_or_escape = key.key == "enter" || key.key == "escape";
    const bool escape = key.key == "escape";
    const auto mode = capture_mode(view);
    // Outside the watermark field, a held Enter or Escape acts once, and Escape with a modifier
    // never.
    if (!std::holds_alternative<TypingWatermark>(mode) && ((enter_or_escape && key.is_repeat) || (escape && !no_modifier(m)))) {
        return {true, false};
    }
    // Escape stops a running quick action before it reaches anything else; the capture stays.
    if (escape && cancel_quick_action(view, host)) return {true, true};
    // An open QR card closes first; the capture stays.
    if (escape && view.qr_panel.escape()) {
        host.redraw();
        return {true, true};
    }
    // So does the formula panel, with the recognition it waits for.
    if (escape && view.formula.close()) {
        host.redraw();
        return {true, true};
    }
    // So does a picture on its way to the translation service; its late answer opens nothing.
    if (escape && cancel_picture_translation(view)) {
        set_status(view, {"已取消图片翻译", "Image translation canceled"});
        host.redraw();
        return {true, true};
    }
    return std::visit(ModeKeys{view, key, host}, mode);
}

KeyOutcome canvas_stages(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host) {
    const auto& m = key.modifiers;
    const bool escape = key.key == "escape";

    // A replayed control-text key was acted on by the first surface.
    if (view.replay.control_text_key()) return {true, false};
    // From here on Escape drops the wheel's unspent steps.
    if (escape) view.wheel.reset();
    if (capture_view_nudge_key(view, key, host)) return {true, true};
    if (select_screen_by_key(view, key, host)) return {true, true};
    if (toggle_toolbar_by_space(view, key)) return {true, true};

    // Letters of the plain desktop capture: Shift+C, and R before an area exists, read the text of
    // the hovered control or window.
    if (!m.control && !m.alt && !m.platform && !m.function && gesture_idle(view) && !view.pointer_press.active() &&
        ((key.key == "c" && m.shift) || (key.key == "r" && !m.shift && !selection_rect(view)))) {
        if (key.is_repeat) return {true, false};
        return dispatch(view, Kind::ControlText, host);
    }

    // While the magnifier shows, P switches its coordinates and C copies its colour as it reads.
    if (magnifier_allowed(view) && !m.control && !m.alt && !m.platform && !m.function) {
        if (key.key == "p") {
            if (key.is_repeat) return {true, false};
            return {true, hover_p_key(view, true, m.shift)};
        }
        if (key.key == "c") {
            sample_hover_modifier_keys(view);
            if (key.is_repeat) return {true, false};
            copy_magnifier_colour(view, host);
            return {true, true};
        }
    }

    // C before an area copies the colour under the pointer.
    if (key.key == "c" && no_modifier(m) && !view.editing.editor().area) {
        if (key.is_repeat) return {true, false};
        return {true, copy_pointer_colour(view, host)};
    }

    // Editor keys.
    if (is_plain_desktop_capture(view)) {
        if (const auto guarded = lasso_area_key_guard(view, key, host)) return *guarded;
    }
    if (const auto tool = tool_for_shortcut_key(key, true)) return dispatch(view, Kind::SelectTool, host, static_cast<std::uint8_t>(*tool));
    const auto area = selection_rect(view);
    if (escape) {
        if (view.editing.editor().tool == annotation::Tool::Lasso) {
            if (!annotation::editor_end_gesture(view.editing.writable_editor())) annotation::editor_set_tool(view.editing.writable_editor(), annotation::Tool::Edit);
            host.release_pointer_capture();
            return {false, true};
        }
        if (annotation::editor_end_gesture(view.editing.writable_editor())) {
            view.nudge.end_interaction();
            host.release_pointer_capture();
            return {false, true};
        }
        if (exit_group_scope_by_escape(view, host)) return {true, true};
        return dispatch(view, Kind::Cancel, host);
    }
    if (key.key == "enter" && no_modifier(m)) {
        // A lasso still being drawn is closed by its release, not by Enter.
        if (std::holds_alternative<annotation::LassoGesture>(view.editing.editor().gesture)) return {false, true};
        if (view.editing.editor().tool == annotation::Tool::Lasso && view.editing.editor().lasso_result) {
            annotation::editor_apply_lasso(view.editing.writable_editor());
            return {false, true};
        }
        // Enter finishes the open arrow or polyline; the capture stays for more.
        if (waits_between_clicks(view)) {
            ensure_output_ready(view);
            return {false, true};
        }
        if (!view.editing.editor().area) {
            // Before an area, Enter copies the window the frame on screen showed round the
            // pointer; a replayed Enter the first surface did not act on still copies, one it
            // acted on never arrives here.
            const auto target = view.replay.enter() ? std::nullopt : presented_window_target(view, host);
            if (!target) return dispatch(view, Kind::Copy, host);
            finish_capture_rect(view, *target, host);
            return {true, true};
        }
        return dispatch(view, Kind::Finish, host);
    }
    if (key.key == "backspace" && no_modifier(m)) return {false, annotation::editor_delete_node(view.editing.writable_editor())};
    if (ctrl_only(m) && !m.shift && key.key == "d") return dispatch(view, Kind::Duplicate, host);
    if (m.alt && !m.control && !m.shift && !m.platform && !m.function && (key.key == "]" || key.key == "[")) {
        return dispatch(view, Kind::RotateSelection, host, 0, key.key == "]" ? 15.0f : -15.0f);
    }
    if (ctrl_only(m) && !m.shift && (key.key == "]" || key.key == "[")) {
        return dispatch(view, key.key == "]" ? Kind::BringToFront : Kind::SendToBack, host);
    }
    if (key.key == "a" && ctrl_only(m)) {
        if (!m.shift && view.editing.editor().tool == annotation::Tool::Edit && view.editing.editor().area) {
            view.wheel.reset();
            annotation::editor_select_all(view.editing.writable_editor());
            return {false, true};
        }
        if (!view.replay.nudge_key() && !view.replay.dispatching() && select_hovered_target_key(view)) return {true, true};
        return drawing_tool_select_all(view, key);
    }
    if (ctrl_only(m) && !m.shift && key.key == "c") return dispatch(view, Kind::Copy, host);
    if (ctrl_only(m) && key.key == "z") return dispatch(view, m.shift ? Kind::Redo : Kind::Undo, host);
    if (ctrl_only(m) && !m.shift && key.key == "y") return dispatch(view, Kind::Redo, host);
    if (ctrl_only(m) && key.key == "g") return dispatch(view, m.shift ? Kind::UngroupObjects : Kind::GroupObjects, host);
    if (key.key == "delete" && !m.control && !m.alt && !m.platform && !m.function) {
        return dispatch(view, m.shift ? Kind::ClearAll : Kind::DeleteSelection, host);
    }
    if (key.key == "0" && no_modifier(m)) {
        const auto tool = view.editing.editor().tool == annotation::Tool::Edit ? annotation::Tool::Crop : annotation::Tool::Edit;
        return dispatch(view, Kind::SelectTool, host, static_cast<std::uint8_t>(tool));
    }
    if (key.key == "f2" && no_modifier(m)) return dispatch(view, Kind::EditText, host);
    if ((key.key == "backtick" || key.key == "`") && no_modifier(m)) return dispatch(view, Kind::ToggleMousePointer, host);
    if (key.key == "t" && no_modifier(m)) {
        if (area && key.is_repeat) return {true, false};
        return dispatch(view, area ? Kind::RecognizeMenu : Kind::Pin, host, 1);
    }
    if (key.key == "t" && shift_only(m)) return dispatch(view, Kind::LiveWindowPin, host);
    if (key.key == "r" && no_modifier(m)) {
        if (key.is_repeat && area && gesture_idle(view)) return {true, false};
        return dispatch(view, Kind::RecognizeText, host);
    }
    if (key.key == "y" && no_modifier(m)) return dispatch(view, Kind::TranslateImage, host);
    if (key.key == "g" && no_modifier(m)) return dispatch(view, Kind::Record, host);
    if (key.key == "l" && no_modifier(m)) return dispatch(view, Kind::LongCapture, host);
    return arrow_key(view, key);
}

}  // namespace

}  // namespace brivanta::capture_view
