#pragma once
// Mixes the system sound and the microphone into the recording's one stereo track.
#include <cstdint>
#include <span>
#include <vector>

namespace brivanta::recording {

struct MixLevels {
    std::uint32_t system_percent = 100;
    std::uint32_t microphone_percent = 100;
};

// The factor a level stands for: the percentage, at most 400, over 100.
float mix_gain(std::uint32_t percent);

// Interleaved stereo of `frames` sample pairs: each source scaled by its level and summed, a
// source shorter than `frames` continuing as silence, the sum clipped to [-1, 1].
std::vector<float> mix_audio(std::span<const float> system, std::span<const float> microphone,
                             std::size_t frames, const MixLevels& levels);

}  // namespace brivanta::recording
