#include "capture_view/capture_keyboard.hpp"

#include <cmath>
#include <limits>
#include <variant>

#include "annotation/editor/capture_glue.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/selection_ops.hpp"
#include "capture_view/capture_dispatcher.hpp"
#include "capture_view/capture_help_context.hpp"
#include "capture_view/capture_nudge.hpp"
#include "capture_view/magnifier_keys.hpp"
#include "capture_view/pointer_colour.hpp"
#include "capture_view/presented_rect.hpp"
#include "capture_view/screen_keys.hpp"

namespace brivanta::capture_view {

namespace {

using Kind = CaptureActionKind;

bool no_modifier(const ui::Modifiers& m) { return !m.control && !m.alt && !m.shift && !m.platform && !m.function; }
bool shift_only(const ui::Modifiers& m) { return m.shift && !m.control && !m.alt && !m.platform && !m.function; }
// Ctrl as the only modifier besides Shift.
bool ctrl_only(const ui::Modifiers& m) { return m.control && !m.alt && !m.platform && !m.function; }

bool gesture_idle(const CaptureView& view) { return std::holds_alternative<std::monostate>(view.editor.gesture); }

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
    const bool work_busy = view.save_busy || view.recognition_busy || view.handoff_in_progress || view.area_press;
    const bool input_busy = view.open_popup != 0;
    if (annotation::nudge_capture_area(view.editor, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), modifiers,
                                       is_plain_desktop_capture(view), work_busy, input_busy)) {
        view.wheel.reset();
        return {false, true};
    }
    if (view.editor.tool != annotation::Tool::Crop) {
        annotation::editor_nudge_selection(view.editor, dx, dy);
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
        next.x = static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::int64_t{area->x} + static_cast<std::int64_t>(dx), 0, cw - area->width));
        next.y = static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::int64_t{area->y} + static_cast<std::int64_t>(dy), 0, ch - area->height));
    }
    view.wheel.reset();
    set_selection(view, next);
    return {false, true};
}

// Ctrl+A in a plain desktop capture: without an area, the window under the pointer, or the
// screen under it when no window is known there.
bool select_hovered_target_key(CaptureView& view) {
    if (selection_rect(view)) return false;
    if (view.hover_target) {
        set_selection(view, *view.hover_target);
        return true;
    }
    const auto screen = screen_index_at(view, view.pointer_position);
    if (!screen) return false;
    set_selection(view, view.screens[*screen]);
    return true;
}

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
    if (view.closing) return {true, false};
    const auto& m = key.modifiers;
    const bool enter_or_escape = key.key == "enter" || key.key == "escape";

    // General gate.
    if ((enter_or_escape && key.is_repeat) || (key.key == "escape" && !no_modifier(m))) return {true, false};
    if (view.refresh_job) {
        if (key.key == "escape" && !key.is_repeat) cancel_capture_refresh(view, host);
        return {true, true};
    }
    if (view.save_busy) return {};

    // Escape and popups: an open popup closes first.
    if (key.key == "escape" && view.open_popup != 0) {
        view.open_popup = 0;
        return {true, true};
    }
    if (view.open_popup == 13 && key.key == "f1") {
        if (!key.is_repeat) dispatch(view, Kind::ToggleHelp, host);
        return {true, true};
    }

    // Function keys.
    if (key.key == "f1" && !m.control && !m.alt && !m.platform && !m.function) {
        if (key.is_repeat) return {true, false};
        // Plain F1 before an area flips the shortcut card; with Shift or over an area it is the
        // full help.
        if (m.shift || !is_plain_desktop_capture(view) || view.editor.area) return dispatch(view, Kind::ToggleHelp, host);
        toggle_shortcut_hints(view, host);
        return {true, true};
    }
    if (key.key == "f5" && no_modifier(m)) {
        if (key.is_repeat) return {true, false};
        return dispatch(view, Kind::Refresh, host);
    }

    // Ctrl shortcuts dispatched at once.
    if (ctrl_only(m) && key.key == "s") return dispatch(view, m.shift ? Kind::QuickSave : Kind::Save, host);
    if (ctrl_only(m) && !m.shift && key.key == "o") return dispatch(view, Kind::OpenImage, host);

    // Text edits own the keyboard; a replayed control-text key was acted on by the first surface.
    if (view.editor.text_edit) return {};
    if (view.replay.control_text_key) return {true, false};
    if (capture_view_nudge_key(view, key, host)) return {true, true};
    if (select_screen_by_key(view, key, host)) return {true, true};

    // Letters of the plain desktop capture: Shift+C, and R before an area exists, read the text of
    // the hovered control or window.
    if (!m.control && !m.alt && !m.platform && !m.function && gesture_idle(view) && !view.area_press &&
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
    if (key.key == "c" && no_modifier(m) && !view.editor.area) {
        if (key.is_repeat) return {true, false};
        return {true, copy_pointer_colour(view, host)};
    }

    // Editor keys.
    if (const auto tool = tool_for_shortcut_key(key, true)) return dispatch(view, Kind::SelectTool, host, static_cast<std::uint8_t>(*tool));
    const auto area = selection_rect(view);
    if (key.key == "escape") {
        if (view.editor.tool == annotation::Tool::Lasso) {
            if (!annotation::editor_end_gesture(view.editor)) annotation::editor_set_tool(view.editor, annotation::Tool::Edit);
            host.release_pointer_capture();
            return {false, true};
        }
        if (annotation::editor_end_gesture(view.editor)) {
            view.nudge.end_interaction();
            host.release_pointer_capture();
            return {false, true};
        }
        return dispatch(view, Kind::Cancel, host);
    }
    if (key.key == "enter" && no_modifier(m)) {
        if (view.editor.tool == annotation::Tool::Lasso && view.editor.lasso_result) {
            auto mask = std::move(view.editor.lasso_result);
            view.editor.lasso_result.reset();
            annotation::document_set_crop_mask(view.editor.document, std::move(mask));
            return {false, true};
        }
        // Before an area, Enter finishes the highlighted window as the frame on screen showed
        // it. A replayed Enter the first surface did not act on skips that and copies; one it
        // acted on never arrives here.
        if (!area && is_plain_desktop_capture(view) && !view.replay.enter) {
            if (const auto shown = presented_selection(view, host)) {
                set_selection(view, *shown);
                return dispatch(view, Kind::Finish, host);
            }
        }
        return dispatch(view, area ? Kind::Finish : Kind::Copy, host);
    }
    if (key.key == "backspace" && no_modifier(m)) {
        annotation::editor_delete_node(view.editor);
        return {false, true};
    }
    if (ctrl_only(m) && !m.shift && key.key == "d") return dispatch(view, Kind::Duplicate, host);
    if (m.alt && !m.control && !m.shift && !m.platform && !m.function && (key.key == "]" || key.key == "[")) {
        return dispatch(view, Kind::RotateSelection, host, 0, key.key == "]" ? 15.0f : -15.0f);
    }
    if (ctrl_only(m) && !m.shift && (key.key == "]" || key.key == "[")) {
        return dispatch(view, key.key == "]" ? Kind::BringToFront : Kind::SendToBack, host);
    }
    if (key.key == "a" && ctrl_only(m)) {
        if (!view.replay.nudge_key && !view.replay.dispatching && select_hovered_target_key(view)) return {true, true};
        return {true, false};
    }
    if (ctrl_only(m) && !m.shift && key.key == "c") return dispatch(view, Kind::Copy, host);
    if (ctrl_only(m) && key.key == "z") return dispatch(view, m.shift ? Kind::Redo : Kind::Undo, host);
    if (ctrl_only(m) && !m.shift && key.key == "y") return dispatch(view, Kind::Redo, host);
    if (ctrl_only(m) && key.key == "g") return dispatch(view, m.shift ? Kind::UngroupObjects : Kind::GroupObjects, host);
    if (key.key == "delete" && !m.control && !m.alt && !m.platform && !m.function) {
        return dispatch(view, m.shift ? Kind::ClearAll : Kind::DeleteSelection, host);
    }
    if (key.key == "0" && no_modifier(m)) {
        const auto tool = view.editor.tool == annotation::Tool::Edit ? annotation::Tool::Crop : annotation::Tool::Edit;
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

}  // namespace brivanta::capture_view
