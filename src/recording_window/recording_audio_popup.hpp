#pragma once

#include <array>
#include <string>
#include <vector>

#include "recording_window/recording_mix_steps.hpp"
#include "recording_window/recording_option_menus.hpp"

// The sound popup of the recording bar: which sources the next recording takes and, with
// experimental media, the mix levels its file is written with. The device choosers and the
// input check have no source on this system yet and are not offered.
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

}  // namespace brivanta::recording_window
