#pragma once
// A local SRT or WebVTT file as timed cues of plain text, looked up at the playback time every
// painted frame: loading (decoding within fixed limits, then parsing with markup and character
// references removed), lookup and the viewer's subtitle delay.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "video/subtitle_error.hpp"

namespace brivanta::video {

using SubtitleTime = std::chrono::milliseconds;

struct SubtitleCue {
    std::string text;  // lines separated by a line feed
    SubtitleTime start{0};
    SubtitleTime end{0};
};

struct SubtitleTrack {
    std::vector<SubtitleCue> cues;         // sorted by start, equal starts in file order
    std::vector<SubtitleTime> end_maxima;  // entry i: the latest end among cues 0 to i
    bool webvtt = false;
};

inline constexpr std::size_t kSubtitleFileLimit = 4'194'304;

// Runs on a background thread; `cancel` is read between steps.
SubtitleResult<SubtitleTrack> read_subtitle_file(const std::filesystem::path& path, const std::atomic<bool>& cancel);
SubtitleResult<SubtitleTrack> parse_subtitles(std::span<const std::uint8_t> bytes, const std::atomic<bool>& cancel);

std::optional<std::uint64_t> parse_subtitle_time(std::string_view text, bool webvtt);

// The candidates for `t`; the caller shows those whose end is after `t`.
std::span<const SubtitleCue> active_subtitle_cues(const SubtitleTrack& track, SubtitleTime t);

// Delay in ms, positive shows subtitles later; true when it changed.
bool adjust_subtitle_delay(std::int32_t& delay, std::int32_t delta);
std::optional<SubtitleTime> subtitle_lookup_time(std::int32_t delay, SubtitleTime t);

}  // namespace brivanta::video
