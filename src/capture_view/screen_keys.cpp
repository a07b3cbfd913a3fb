#include "capture_view/screen_keys.hpp"

#include <variant>

namespace brivanta::capture_view {

namespace {

bool contains(const PixelRect& rect, core::Point<std::int32_t> p) {
    return p.x >= 0 && p.y >= 0 && static_cast<std::uint32_t>(p.x) >= rect.x && static_cast<std::uint32_t>(p.y) >= rect.y &&
           static_cast<std::uint64_t>(p.x) < std::uint64_t{rect.x} + rect.width &&
           static_cast<std::uint64_t>(p.y) < std::uint64_t{rect.y} + rect.height;
}

bool inside_canvas(const PixelRect& screen, const PixelRect& canvas) {
    return core::fits_within(screen, canvas.width, canvas.height);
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

bool select_screen_by_key(CaptureView& view, const ui::KeyDownEvent& key, const ScreenKeyReadiness& readiness) {
    const auto selection = selection_rect(view);
    const auto kind = select_screen_key_kind(key, is_plain_desktop_capture(view), selection.has_value());
    if (kind == ScreenKeyKind::None) return false;
    if (kind == ScreenKeyKind::Swallowed || key.is_repeat) return true;
    const bool ready = readiness.window_focused && readiness.buttons_up && view.window_activated && view.session_lock &&
                       view.session_lock->still_held() && !view.save_busy && !view.recognition_busy &&
                       !view.handoff_in_progress && !view.area_press && view.open_popup == 0 &&
                       !view.replay.control_text_key && !view.replay.nudge_key && !view.replay.dispatching;
    const bool editor_idle = std::holds_alternative<std::monostate>(view.editor.gesture) && !view.editor.text_edit &&
                             !view.editor.lasso_result;
    if (!ready || !editor_idle) return true;
    const auto target = find_screen_selection_target(kind, view.screens, view.screen_index, canvas_rect(view), view.pointer_position);
    if (!target) return true;
    const auto& screen = view.screens[*target];
    if (selection && *selection == screen) return true;
    set_selection(view, screen);
    view.hover_target.reset();
    ++view.hover_generation;
    capture_view_cancel_transient(view);
    view.screen_index = *target;
    view.status_message.clear();
    return true;
}

}  // namespace brivanta::capture_view
