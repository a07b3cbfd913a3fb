#pragma once
// The video viewer's keys: a key-down event becomes one command by a fixed table.
#include <chrono>
#include <cstdint>
#include <optional>

#include "ui/input.hpp"

namespace brivanta::viewer {

enum class VideoKeyCode : std::uint8_t {
    TogglePlay = 0,
    StepFrame = 1,
    SeekBy = 2,         // argument: seconds
    Volume = 3,         // argument: hundredths
    ToggleMute = 4,
    FullScreen = 5,
    Escape = 6,
    OpenVideos = 7,
    Close = 8,
    SeekStart = 9,
    SeekEnd = 10,
    CopyFrame = 11,
    SaveFrame = 12,
    EditFrame = 13,
    PinFrame = 14,
    PreviousFile = 15,
    NextFile = 16,
    LoadSubtitles = 17,
    SubtitleDelay = 18,  // argument: milliseconds
    None = 19,
};

struct VideoKeyCommand {
    VideoKeyCode code = VideoKeyCode::None;
    std::int32_t argument = 0;
    friend bool operator==(const VideoKeyCommand&, const VideoKeyCommand&) = default;
};

VideoKeyCommand classify_viewer_key(const ui::KeyDownEvent& key);
// The command a player embedded in another window's pane takes: the transport keys only (play,
// step, relative seek, volume, mute, Escape, Home and End); None for every other key.
VideoKeyCommand embedded_key_command(const ui::KeyDownEvent& key);

// The fraction of the duration `seconds` away from `position`, clamped to the video; none while
// the duration is unknown.
std::optional<float> seek_step_fraction(std::chrono::nanoseconds position, std::chrono::nanoseconds duration,
                                        std::int32_t seconds);

}  // namespace brivanta::viewer
