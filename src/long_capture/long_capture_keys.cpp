/*
 * Key presses are judged in two steps: the key and its exact modifiers pick a candidate action,
 * then the panel's state decides whether that action runs, turns into a cancel or is swallowed.
 * Unknown keys leave before the state is read, so the caller can try its own letters.
 */
#include "long_capture/long_capture_keys.hpp"

#include <optional>

namespace brivanta::long_capture {

namespace {

bool none(const ui::Modifiers& m) { return !m.control && !m.alt && !m.shift && !m.platform && !m.function; }
bool control_only(const ui::Modifiers& m) { return m.control && !m.alt && !m.shift && !m.platform && !m.function; }

}  // namespace

LongCaptureKey long_capture_key(std::string_view key, const ui::Modifiers& m, bool repeat, const LongCaptureKeyState& state) {
    // Escape stands for itself until the panel's state decides which escape it is.
    std::optional<LongCaptureKey> action;
    bool escape = false;
    if (key == "c" && control_only(m)) action = LongCaptureKey::copy;
    else if (key == "s" && control_only(m)) action = LongCaptureKey::save;
    else if (key == "enter" && none(m)) action = LongCaptureKey::finish;
    else if (key == "space" && none(m)) action = LongCaptureKey::pause_or_resume;
    else if (key == "escape" && none(m)) escape = true;
    else return LongCaptureKey::not_handled;
    // A held Enter thus finishes once: its repeats are eaten here instead of reaching the panel's
    // other keys.
    if (repeat || state.editor_open || state.stopping) return LongCaptureKey::swallowed;
    // Tested before adjusting, so with both under way the first Escape cancels the task and the
    // next one the area change.
    if (state.task_pending) return escape ? LongCaptureKey::cancel_task : LongCaptureKey::swallowed;
    if (state.adjusting) return escape ? LongCaptureKey::cancel_adjustment : LongCaptureKey::swallowed;
    if (escape) return LongCaptureKey::stop;
    // The action is set here, as the one path that leaves it empty is Escape, which has returned.
    if (*action == LongCaptureKey::pause_or_resume) return state.pause_allowed ? *action : LongCaptureKey::swallowed;
    return state.finish_allowed ? *action : LongCaptureKey::swallowed;
}

long_clip::LongRequest pause_or_resume_request(long_clip::LongPhase phase) {
    return phase == long_clip::LongPhase::Paused || phase == long_clip::LongPhase::Failed ? long_clip::LongRequest::resume
                                                                                          : long_clip::LongRequest::pause;
}

}  // namespace brivanta::long_capture
