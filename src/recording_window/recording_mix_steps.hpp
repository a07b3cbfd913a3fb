#pragma once

#include <cstdint>
#include <string>

#include "recording_window/recording_options.hpp"

// The small choices of the control bar: the next recording's mix steps and the start-delay label.
namespace brivanta::recording_window {

enum class MixSource : std::uint8_t { system = 0, microphone = 1 };
enum class MixStep : std::uint8_t { down = 0, up = 1, mute_toggle = 2 };

inline constexpr std::uint32_t kMixLevelMax = 400;
inline constexpr std::uint32_t kMixLevelStep = 25;

// One step of one source's level. Both levels are capped at 400 first, so a stored level above
// the cap steps from the cap. Muting a silent source brings back its usual level (100 for the
// system sound, 200 for the microphone, which is quieter at its source).
RecordingMix step_mix_level(RecordingMix mix, MixSource source, MixStep step);

// "不延迟" / "No delay", else "3 秒" / "3s", in the interface language.
std::string delay_choice_label(std::uint32_t seconds);

}  // namespace brivanta::recording_window
