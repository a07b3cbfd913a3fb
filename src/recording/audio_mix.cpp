/*
 * Scales and sums two interleaved stereo sources sample by sample.
 */
#include "recording/audio_mix.hpp"

#include <algorithm>

namespace brivanta::recording {

// Capped before dividing: 150 gives 1.5, while 1000 gives 4.0.
float mix_gain(std::uint32_t percent) { return static_cast<float>(std::min<std::uint32_t>(percent, 400)) / 100.0f; }

std::vector<float> mix_audio(std::span<const float> system, std::span<const float> microphone,
                             std::size_t frames, const MixLevels& levels) {
    const float system_gain = mix_gain(levels.system_percent);
    const float microphone_gain = mix_gain(levels.microphone_percent);
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Indexes count samples, not frames, so a source may end mid-buffer without being read
        // past its end.
        const float a = i < system.size() ? system[i] * system_gain : 0.0f;
        const float b = i < microphone.size() ? microphone[i] * microphone_gain : 0.0f;
        // Clipping follows the sum: 0.8 + 0.7 becomes 1.0.
        out[i] = std::clamp(a + b, -1.0f, 1.0f);
    }
    return out;
}

}  // namespace brivanta::recording
