#include "capture_view/screen_keys.hpp"

#include <cstdint>
#include <variant>

#include "annotation/editor/editor.hpp"
#include "area_selection/area.hpp"
#include "capture_view/hover_target.hpp"

namespace brivanta::capture_view {

namespace {

using area_selection::contains;

bool inside_canvas(const PixelRect& screen, const PixelRect& canvas) {
    return core::fits_within(screen, canvas.width, canvas.height);
}

// The window as the screen keys need it: on top with the keyboard, no button held and nothing
// holding the pointer; presented at the canvas's size (with the selection, when there is one, on
// screen); the session held; no job, hand-over, press, toolbar drag, composition or text
// drag-selection; no popup; and no replayed key of the first surface being dispatched.
bool screen_key_ready(const CaptureView& view, const std::optional<PixelRect>& selection, CaptureHost& host) {
    if (!host.window_focused() || host.holds_pointer_capture()) return false;
    const auto buttons = host.pointer_buttons();
    if (!buttons || buttons->any()) return false;
    const auto presented = host.presented_frame();
    if (!presented || presented->serial == 0 || presented->size_key != frame_size_key(canvas_width(view), canvas_height(view))) {
        return false;
    }
    if (selection && remembered_rect_for_frame(view.presented_rects.shown, canvas_width(view), canvas_height(view), *presented) != selection) {
        return false;
    }
    const auto& editor = view.editing.editor();
    const bool canvas_whole = editor.canvas.x == 0 && editor.canvas.y == 0 && editor.canvas.width == canvas_width(view) &&
                              editor.canvas.height == canvas_height(view);
    return view.session.activated() && view.session.lock() && view.session.lock()->still_held() && canvas_whole &&
           !view.jobs.saving() && !view.jobs.recognising() && !view.jobs.handing_over() && !view.pointer_press.active() &&
           !view.input_holds.toolbar_dragged() && !view.input_holds.composing() && !view.pointer.text_caret().drag_selecting &&
           !view.popup.is_open() && !view.replay.control_text_key() && !view.replay.nudge_key() && !view.replay.dispatching();
}

// The editor takes a whole screen as its area only while idle: no gesture, no open text, no
// lasso outline waiting, no watermark input and no LocalFill waiting for its fill, and an area
// it has lies inside the canvas.
bool screen_selection_allowed(const CaptureView& view) {
    const auto& editor = view.editing.editor();
    return annotation::editor_is_calm(editor) && !annotation::editor_pending_local_fill(editor) &&
           (!editor.area || annotation::area_fits_canvas(*editor.area, editor.canvas));
}

}  // namespace

ScreenKeyKind select_screen_key_kind(const ui::KeyDownEvent& key, bool plain_desktop_capture, bool selection_present) {
    const auto& m = key.modifiers;
    if (key.key != "a" || m.platform || m.function || !plain_desktop_capture) return ScreenKeyKind::None;
    if (m.control) return (m.shift && !m.alt) ? ScreenKeyKind::StartScreen : ScreenKeyKind::None;
    if (m.alt) return m.shift ? ScreenKeyKind::None : ScreenKeyKind::UnderPointer;
    return selection_present ? ScreenKeyKind::Swallowed : ScreenKeyKind::None;
}

std::optional<std::size_t> find_screen_selection_target(ScreenKeyKind kind, std::span<const PixelRect> screens,
                                                        std::size_t start_screen, const PixelRect& canvas,
                                                        core::Point<std::int32_t> pointer) {
    if (canvas.x != 0 || canvas.y != 0) return std::nullopt;
    if (kind == ScreenKeyKind::StartScreen) {
        if (start_screen < screens.size() && inside_canvas(screens[start_screen], canvas)) return start_screen;
        return std::nullopt;
    }
    if (kind != ScreenKeyKind::UnderPointer) return std::nullopt;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (inside_canvas(screens[i], canvas) && contains(screens[i], pointer)) return i;
    }
    return std::nullopt;
}

bool select_screen_by_key(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host) {
    const auto selection = selection_rect(view);
    const auto kind = select_screen_key_kind(key, is_plain_desktop_capture(view), selection.has_value());
    if (kind == ScreenKeyKind::None) return false;
    if (kind == ScreenKeyKind::Swallowed || key.is_repeat) return true;
    if (!screen_key_ready(view, selection, host) || !screen_selection_allowed(view)) return true;
    auto pointer = view.pointer.position();
    if (kind == ScreenKeyKind::UnderPointer) {
        // The system pointer, not the last position a move reported to the view.
        const auto cursor = host.cursor_position();
        if (!cursor) return true;
        const std::int64_t x = std::int64_t{cursor->x} - view.frozen.desktop_origin().x, y = std::int64_t{cursor->y} - view.frozen.desktop_origin().y;
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return true;
        pointer = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
    }
    const auto target = find_screen_selection_target(kind, view.frozen.screens(), view.frozen.screen_index(), canvas_rect(view), pointer);
    if (!target) return true;
    const auto& screen = view.frozen.screens()[*target];
    if (selection && *selection == screen) return true;
    set_selection(view, screen);
    set_capture_hover_target(view, std::nullopt);
    restart_control_probe(view);
    capture_view_cancel_transient(view);
    view.frozen.choose_screen(*target);
    view.output.clear_status();
    return true;
}

}  // namespace brivanta::capture_view
