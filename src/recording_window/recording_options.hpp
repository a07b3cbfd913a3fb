#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/json/tree.hpp"

// recording.json: the recording window's last choices (frame rate, preset, start delay, the sound
// sources and their devices, the initial mix, the key and mouse display). Two forms of the device
// choice exist in files: a plain string or null (the form written), and an object tagged by
// "mode" ("default", or "fixed" with "id") written by earlier versions; both read.
namespace brivanta::recording_window {

enum class Preset : std::uint8_t { high_quality_mp4, compact_mp4, gif };
enum class KeyPosition : std::uint8_t { top_left, top_right, bottom_left, bottom_center, bottom_right };

struct RecordingMix {
    std::uint32_t system = 100;
    std::uint32_t microphone = 200;
    friend bool operator==(const RecordingMix&, const RecordingMix&) = default;
};

struct RecordingOptions {
    std::uint32_t fps = 30;
    Preset preset = Preset::compact_mp4;
    std::uint32_t delay = 0;  // seconds
    bool microphone = false;
    bool system_audio = false;
    std::optional<std::string> system_output;     // endpoint id; none: the default device
    std::optional<std::string> microphone_input;  // endpoint id; none: the default device
    RecordingMix initial_mix;
    bool show_keys = false;
    bool show_mouse = false;
    bool filter_typing = true;
    bool show_cursor = true;
    KeyPosition key_position = KeyPosition::bottom_left;
    friend bool operator==(const RecordingOptions&, const RecordingOptions&) = default;
};

inline constexpr std::uint64_t kRecordingOptionsMaxBytes = 16384;

std::string_view preset_name(Preset preset);
std::string_view preset_label(Preset preset);  // in the interface language

// Frame rate to the nearest of 5, 16, 24, 30, 60 (ties to the larger; 0 is 30), delay to one of
// 1, 2, 3, 5, 10 or else 0, each mix level at most 400.
RecordingOptions normalize_recording_options(RecordingOptions options);

core::Result<core::json::Tree> recording_options_json(const RecordingOptions& options);
core::Result<RecordingOptions> recording_options_from_json(const core::json::Tree& value);

// recording.ini of earlier versions; never fails.
RecordingOptions parse_legacy_recording_options(std::string_view text);

// The file's record, normalised; the defaults when there is none or it cannot be read (a damaged
// file is set aside and noted).
RecordingOptions load_recording_options(const std::filesystem::path& data_dir);
// Normalises and writes; the failure's text is the window's to show.
core::Result<void> save_recording_options(const std::filesystem::path& data_dir, const RecordingOptions& options);

}  // namespace brivanta::recording_window
