#pragma once
// What the input check shows for one source's last packet: a status line, a level bar and the
// peak and RMS lines in dBFS. The recording window paints it.
#include <string>

#include "core/bilingual_text.hpp"
#include "recording/pulse_audio_capture.hpp"

namespace brivanta::recording {

enum class LevelColour : std::uint8_t { muted, accent, clipping };

struct InputLevelView {
    core::BilingualText status;  // drawn in the muted text colour
    double fill = 0;             // of the 180 px track, 0 to 1
    LevelColour fill_colour = LevelColour::muted;
    core::BilingualText peak_line;
    core::BilingualText rms_line;
    bool clipping_warning = false;  // "输入达到数字满幅，可能削波" in red below
};

inline constexpr std::uint32_t kClippingRed = 0xE53935;
inline constexpr int kLevelTrackWidth = 180;
inline constexpr int kLevelTrackHeight = 3;

// 20 × log10(x) with one decimal, or "−∞" for zero, negative or unusable values.
std::string format_level_dbfs(float linear);

// `live`: the check runs (neither ended, failed to start nor stopping) and the source is running.
InputLevelView input_level_view(const AudioLevelObservation& level, bool live);

core::BilingualText clipping_warning_text();

}  // namespace brivanta::recording
