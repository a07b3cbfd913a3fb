#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "recording/audio_input_level.hpp"
#include "recording_window/recording_device_menu.hpp"
#include "recording_window/recording_input_check.hpp"
#include "recording_window/recording_mix_steps.hpp"
#include "recording_window/recording_option_menus.hpp"

// The sound popup of the recording bar: which sources the next recording takes and, with
// experimental media, the devices they come from, the mix levels its file is written with and
// the input check, which shows what arrives from the chosen sources before anything is recorded.
namespace brivanta::recording_window {

struct GainButton {
    std::string id;
    std::string label;
    bool enabled = false;
};

// One source's level in the next recording's mix, with its −, + and mute/restore steps.
struct GainRow {
    MixSource source = MixSource::system;
    std::string name;
    std::uint32_t level = 0;  // percent, at most 400
    std::array<GainButton, 3> buttons;  // down, up, mute
};

struct AudioPopup {
    std::vector<MenuRow> checks;  // "audio-mic", then "audio-system"
    bool mix_block = false;       // experiments only
    std::vector<GainRow> gains;   // the ticked sources, system first
    std::string mix_note;
    std::string closing_note;
};

// `editable`: the mix may change now (Ready, not closing, an MP4 preset, experiments on).
AudioPopup audio_popup(const RecordingOptions& options, bool experiments, bool editable);

// The check button "rec-check-audio-input".
struct InputCheckButton {
    std::string label;
    bool enabled = false;
};

// One checked source in the status area.
struct InputCheckSourceBlock {
    std::vector<std::string> lines;  // "{name} · {state}", its device, fallback and details
    std::optional<std::string> waiting;  // no level data yet
    std::optional<std::string> gain_line;  // with level data
    std::optional<recording::InputLevelView> level;
};

// The status area "rec-audio-input-status", top to bottom.
struct InputCheckArea {
    std::vector<std::string> notes;  // muted lines before the blocks
    std::optional<std::string> failure;
    std::vector<InputCheckSourceBlock> sources;
};

struct InputCheckFacts {
    const RecordingInputCheck* check = nullptr;
    std::optional<recording::AudioInputCheckSnapshot> snapshot;  // the check's, taken once per render
    // Not closing, Ready, an MP4 preset and experiments on.
    bool idle = false;
};

InputCheckButton input_check_button(const InputCheckFacts& facts);
InputCheckArea input_check_area(const InputCheckFacts& facts, const RecordingOptions& options,
                                const RecordingDeviceLists& lists);

}  // namespace brivanta::recording_window
