#pragma once

#include <cstdint>
#include <string_view>

namespace brivanta::recording_window {

enum class RecordingKeyAction : std::uint8_t {
    record, pause, preview_play, close_popup, leave_drawing, copy, save_as, done, close, not_handled, swallowed
};

// 0 ready, 1 countdown, 2 recording, 3 finished.
enum class WindowPhase : std::uint8_t { ready, countdown, recording, finished };

struct RecordingKeyPress {
    std::string_view key;  // the UI framework's key name
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool platform = false;
    bool function = false;
    bool repeat = false;
};

struct RecordingKeyState {
    bool focused = true;
    bool composing = false;
    bool save_dialog_open = false;
    bool popup_open = false;
    bool drawing_active = false;
    bool finished_ready = false;  // a finished take with no job, drag or dialog in the way
    WindowPhase phase = WindowPhase::ready;
};

// What a key means in the recording window's state; every action but `not_handled` stops the key.
RecordingKeyAction recording_key_action(const RecordingKeyPress& press, const RecordingKeyState& state);

}  // namespace brivanta::recording_window
