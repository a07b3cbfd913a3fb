/*
 * Feeds queued input records into the capture window one at a time. replay_first_surface_input()
 * handles a capture loss directly; any other record is translated to a window event, described by
 * marks on view.replay, and then dispatched. The marks must be set before the dispatch and cleared
 * after it, because the window's handlers read them during that synchronous call. Click records
 * are reset before the check for records already acted on, so those reset them too.
 */
#include "capture_view/first_surface_replay.hpp"

#include <cctype>
#include <cmath>

#include "annotation/editor/operations.hpp"
#include "capture_view/capture_pointer.hpp"

namespace brivanta::capture_view {

namespace {

using Kind = capture::ReplayInput::Kind;
using Button = capture::ReplayInput::Button;

ui::Modifiers modifiers_of(const capture::InputModifiers& m) {
    return {m.control, m.alt, m.shift, m.platform, m.function};
}

std::optional<ui::MouseButton> button_of(Button button) {
    switch (button) {
        case Button::Left: return ui::MouseButton::left;
        case Button::Right: return ui::MouseButton::right;
        case Button::Middle: return ui::MouseButton::middle;
        default: return std::nullopt;
    }
}

std::string lower(std::string text) {
    // std::tolower needs a value in the unsigned char range, so a negative char from a non-ASCII
    // byte is converted first.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The surface lost the pointer while a press it queued was held: the area press that press
// opened here ends, and the pointer the window holds for it goes.
void replayed_capture_lost(CaptureView& view, CaptureHost& host) {
    // Without an active press there is nothing to undo, and the editor's gesture and the previous
    // click stay untouched.
    if (!view.pointer_press.active()) return;
    annotation::editor_end_gesture(view.editing.writable_editor());
    view.editing.forget_previous_click();
    capture_view_cancel_transient(view);
    view.wheel.reset();
    // Releasing is conditional, since the window may not hold the pointer by now.
    if (host.holds_pointer_capture()) host.release_pointer_capture();
    host.redraw();
}

}  // namespace

std::optional<ui::InputEvent> replay_input_event(const capture::ReplayInput& input) {
    const ui::Point at{input.x, input.y};
    const auto modifiers = modifiers_of(input.modifiers);
    switch (input.kind) {
        case Kind::PointerMove: return ui::MouseMoveEvent{at, std::nullopt, modifiers};
        case Kind::PointerDown:
            // A button without a window counterpart gives no event, and the caller then skips the
            // dispatch.
            if (const auto button = button_of(input.button)) return ui::MouseDownEvent{*button, at, modifiers, static_cast<int>(input.click_count)};
            return std::nullopt;
        case Kind::PointerUp:
            if (const auto button = button_of(input.button)) return ui::MouseUpEvent{*button, at, modifiers, static_cast<int>(input.click_count)};
            return std::nullopt;
        case Kind::Wheel: return ui::ScrollWheelEvent{at, modifiers, false, {input.wheel_x, input.wheel_y}};
        case Kind::KeyDown:
            // A key record without a key name gives no event. Names are lowered because the
            // comparisons in this code use lower case, such as "enter".
            if (input.keystroke.key.empty()) return std::nullopt;
            return ui::KeyDownEvent{lower(input.keystroke.key), input.keystroke.text.value_or(""), modifiers, input.repeat};
        case Kind::KeyUp:
            if (input.keystroke.key.empty()) return std::nullopt;
            return ui::KeyUpEvent{lower(input.keystroke.key), modifiers};
        case Kind::CaptureLost: return std::nullopt;
    }
    return std::nullopt;
}

bool is_control_text_key(const capture::ReplayInput& input) {
    if (input.kind != Kind::KeyDown) return false;
    const auto& m = input.modifiers;
    if (m.control || m.alt || m.platform || m.function) return false;
    const auto key = lower(input.keystroke.key);
    // The name is lowered first, so "C" typed with Shift matches. C alone, Shift+R and
    // Ctrl+Shift+C do not.
    return (key == "c" && m.shift) || (key == "r" && !m.shift);
}

bool replay_resets_click_timers(const capture::ReplayInput& input) {
    switch (input.kind) {
        // A left press is left out, so the click records survive it and a replayed second click
        // can still be matched with the first.
        case Kind::PointerDown: return input.button == Button::Right || input.button == Button::Middle;
        case Kind::Wheel: return true;
        case Kind::KeyDown:
        case Kind::KeyUp: return !capture::is_modifier_virtual_key(input.virtual_key);
        default: return false;
    }
}

void replay_first_surface_input(CaptureView& view, const capture::ReplayInput& input, float scale,
                                const std::function<void(const ui::InputEvent&)>& dispatch, CaptureHost& host) {
    if (input.kind == Kind::CaptureLost) {
        replayed_capture_lost(view, host);
        return;
    }
    if (replay_resets_click_timers(input)) reset_capture_view_timers(view);
    const auto event = replay_input_event(input);
    // The event is part of the test because a KeyDown without a key name has none. This keeps the
    // std::get below from running on an empty optional.
    const bool key_down = input.kind == Kind::KeyDown && event;
    const std::string key = key_down ? std::get<ui::KeyDownEvent>(*event).key : std::string();
    auto& marks = view.replay;
    marks.mark_enter(key_down && key == "enter" && !input.taken_over);
    marks.mark_nudge_key(key_down && capture::is_nudge_key(key));
    marks.mark_control_text_key(is_control_text_key(input) && !input.taken_over);
    if (input.kind == Kind::PointerDown && input.button == Button::Left) {
        // A scale that is zero, negative or not finite falls back to 1. At scale 1.5, x = 100.4
        // becomes 150.6 and is rounded to pixel 151.
        const float s = std::isfinite(scale) && scale > 0 ? scale : 1.0f;
        marks.hold_first_surface_press({{static_cast<std::int32_t>(std::lround(input.x * s)),
                                         static_cast<std::int32_t>(std::lround(input.y * s))},
                                        input.received_qpc});
    } else {
        // Any other record that gets this far, even a pointer move, drops the held press, so it
        // cannot be matched with a later event. A capture loss has already returned above.
        marks.drop_first_surface_press();
    }
    // What the first surface already acted on (a middle press, an Enter, a control-text key), and
    // a record without an event, are not dispatched; their marks go at once, so that later live
    // keys are not taken for replayed ones.
    if (input.taken_over || !event) {
        marks.clear();
        return;
    }
    marks.begin_dispatch();
    dispatch(*event);
    marks.clear();
}

}  // namespace brivanta::capture_view
