#include "recording/audio_mix.hpp"

#include <algorithm>

namespace brivanta::recording {

std::vector<float> mix_audio(std::span<const float> system, std::span<const float> microphone,
                             std::size_t frames, const MixLevels& levels) {
    const float system_gain = static_cast<float>(levels.system_percent) / 100.0f;
    const float microphone_gain = static_cast<float>(levels.microphone_percent) / 100.0f;
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float a = i < system.size() ? system[i] * system_gain : 0.0f;
        const float b = i < microphone.size() ? microphone[i] * microphone_gain : 0.0f;
        out[i] = std::clamp(a + b, -1.0f, 1.0f);
    }
    return out;
}

}  // namespace brivanta::recording
