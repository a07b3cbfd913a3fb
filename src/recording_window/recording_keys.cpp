/*
 * Maps a key press and the window's state to one action, without keeping state or carrying the
 * action out. Focus, text composition and the save dialog are tested first, then modifier
 * combinations, then plain keys by phase. Auto-repeats of a key that has an action are swallowed,
 * so holding it down does not toggle recording or pause over and over.
 */
#include "recording_window/recording_keys.hpp"

namespace brivanta::recording_window {
namespace {

using Action = RecordingKeyAction;

Action unless_repeat(const RecordingKeyPress& press, Action action) { return press.repeat ? Action::swallowed : action; }

// Copy, save and done act only on a finished take that nothing else is busy with.
Action finished_gate(const RecordingKeyPress& press, const RecordingKeyState& state, Action action) {
    // Swallowed rather than not handled, so the key goes no further while the take is busy or a
    // popup is open.
    if (state.popup_open || !state.finished_ready) return Action::swallowed;
    return unless_repeat(press, action);
}

}  // namespace

RecordingKeyAction recording_key_action(const RecordingKeyPress& press, const RecordingKeyState& state) {
    if (state.composing || state.save_dialog_open || !state.focused) return Action::not_handled;
    const bool finished = state.phase == WindowPhase::finished;
    const bool recording = state.phase == WindowPhase::recording;
    if (press.control || press.alt || press.shift || press.platform || press.function) {
        // Control must be the sole modifier: Ctrl+S saves a finished take, Ctrl+Shift+S is not
        // handled.
        const bool control_only = press.control && !press.alt && !press.shift && !press.platform && !press.function;
        if (!finished || !control_only) return Action::not_handled;
        if (press.key == "c") return finished_gate(press, state, Action::copy);
        if (press.key == "s") return finished_gate(press, state, Action::save_as);
        return Action::not_handled;
    }
    if (press.key == "f9") return finished ? Action::not_handled : unless_repeat(press, Action::record);
    if (press.key == "f10") return recording ? unless_repeat(press, Action::pause) : Action::not_handled;
    if (press.key == "space") {
        if (recording) return unless_repeat(press, Action::pause);
        if (finished) return unless_repeat(press, Action::preview_play);
        return Action::not_handled;
    }
    if (press.key == "escape") {
        // The innermost thing goes first. With a popup open and drawing active during a recording,
        // successive presses close the popup, leave drawing, then stop the take through `record`.
        // In the countdown `record` cancels it; when ready or finished, the window closes.
        if (state.popup_open) return unless_repeat(press, Action::close_popup);
        if (state.drawing_active && recording) return unless_repeat(press, Action::leave_drawing);
        const bool running = recording || state.phase == WindowPhase::countdown;
        return unless_repeat(press, running ? Action::record : Action::close);
    }
    if (press.key == "enter") return finished ? finished_gate(press, state, Action::done) : Action::not_handled;
    return Action::not_handled;
}

}  // namespace brivanta::recording_window
