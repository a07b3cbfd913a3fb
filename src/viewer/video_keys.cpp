/*
 * Turns key presses into viewer commands by looking them up in two tables, one for Control and one
 * for plain keys. `embedded_key_command` runs the same lookup and lets through only part of the
 * results. `seek_step_fraction` converts a step in seconds into a position along the video, from 0
 * to 1.
 */
#include "viewer/video_keys.hpp"

#include <algorithm>
#include <string_view>

namespace brivanta::viewer {

namespace {

struct KeyRow {
    std::string_view key;
    VideoKeyCommand command;
};

constexpr KeyRow kControlKeys[] = {
    {"o", {VideoKeyCode::OpenVideos}},
    {"w", {VideoKeyCode::Close}},
    {"c", {VideoKeyCode::CopyFrame}},
    {"s", {VideoKeyCode::SaveFrame}},
};

// Steps carry a signed amount, so one code serves both directions.
constexpr KeyRow kPlainKeys[] = {
    {"space", {VideoKeyCode::TogglePlay}},
    {"n", {VideoKeyCode::StepFrame}},
    {"left", {VideoKeyCode::SeekBy, -5}},
    {"right", {VideoKeyCode::SeekBy, 5}},
    {"up", {VideoKeyCode::Volume, 5}},
    {"down", {VideoKeyCode::Volume, -5}},
    {"m", {VideoKeyCode::ToggleMute}},
    {"f", {VideoKeyCode::FullScreen}},
    {"f11", {VideoKeyCode::FullScreen}},
    {"escape", {VideoKeyCode::Escape}},
    {"home", {VideoKeyCode::SeekStart}},
    {"end", {VideoKeyCode::SeekEnd}},
    {"e", {VideoKeyCode::EditFrame}},
    {"p", {VideoKeyCode::PinFrame}},
    {"pageup", {VideoKeyCode::PreviousFile}},
    {"pagedown", {VideoKeyCode::NextFile}},
    {"l", {VideoKeyCode::LoadSubtitles}},
    {"g", {VideoKeyCode::SubtitleDelay, -500}},
    {"h", {VideoKeyCode::SubtitleDelay, 500}},
};

// The first matching row wins, and an unknown key gives a default-constructed command.
template <std::size_t N> VideoKeyCommand look_up(const KeyRow (&rows)[N], std::string_view key) {
    for (const KeyRow& row : rows)
        if (row.key == key) return row.command;
    return {};
}

}  // namespace

VideoKeyCommand classify_viewer_key(const ui::KeyDownEvent& key) {
    const ui::Modifiers& m = key.modifiers;
    // Tested before either table, so Control+Shift+S does not count as Control+S.
    if (m.function || m.alt || m.shift || m.platform) return {};
    return m.control ? look_up(kControlKeys, key.key) : look_up(kPlainKeys, key.key);
}

VideoKeyCommand embedded_key_command(const ui::KeyDownEvent& key) {
    const VideoKeyCommand command = classify_viewer_key(key);
    // A list of what is allowed: a new code stays out of the embedded case until it is added here.
    // None of the Control commands is on it.
    switch (command.code) {
    case VideoKeyCode::TogglePlay:
    case VideoKeyCode::StepFrame:
    case VideoKeyCode::SeekBy:
    case VideoKeyCode::Volume:
    case VideoKeyCode::ToggleMute:
    case VideoKeyCode::Escape:
    case VideoKeyCode::SeekStart:
    case VideoKeyCode::SeekEnd: return command;
    default: return {};
    }
}

std::optional<float> seek_step_fraction(std::chrono::nanoseconds position, std::chrono::nanoseconds duration,
                                        std::int32_t seconds) {
    // Without a positive length there is nothing to divide by.
    if (duration <= std::chrono::nanoseconds(0)) return std::nullopt;
    const double total = std::chrono::duration<double>(duration).count();
    const double at = std::chrono::duration<double>(position).count() + seconds;
    // Clamped to the video's ends: 10 s of 40 s plus 5 gives 0.375, 58 s of 60 s plus 5 gives 1,
    // and 2 s minus 5 gives 0.
    return static_cast<float>(std::min(total, std::max(0.0, at)) / total);
}

}  // namespace brivanta::viewer
